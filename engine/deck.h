#pragma once
// One deck: everything about the track it plays, its queue of processed
// blocks, its transport, cue and scan state and its level.
//
// A deck is never reset in place: ejecting builds a fresh deck and puts it in
// the old one's place (see player.h). Unless a comment says otherwise, fields
// and operations are used with the GlobalStateLock held, by the UI thread,
// the media loader thread and the deck worker thread.
//
// The audio thread (the mixer) reads, without the GlobalStateLock, only the
// atomic fields below (playing, cueHeld, hotCueHeld, endOfSource, faderDb),
// writes position and endOfTrackNoticed, and mixes the queue through its
// audio-thread door (deck_queue.h).
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/deck_queue.h"
#include "engine/global_state_lock.h"
#include "engine/loudness_results.h"

class PcmSource;
class PitchShift;

namespace engine {

static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<double>::is_always_lock_free);

constexpr int kHotCueCount = 4;
// Values asked from the source per rendered block: 2048 stereo frames.
constexpr int kRenderChunkValues = 4096;
constexpr int32_t kRefillThresholdMs = 200;
constexpr double kTempoMin = 0.25;
constexpr double kTempoMax = 4.0;
// The most values one render queues: a whole chunk at the slowest tempo, and
// the frame the shifter may owe from earlier renders.
constexpr int kMaxRenderOutputValues =
    (static_cast<int>(kRenderChunkValues / kDeckChannels / kTempoMin) + 1) * kDeckChannels;

// Blocks a deck's queue needs at an output rate (0: not known yet, sized for
// 48 kHz): the refill threshold's worth at the fastest tempo, where a render
// fills the least of a block, what one render adds at the slowest tempo and
// the block the mixer has begun, all twice over for a shifter whose output
// comes in uneven lumps. Fewer would only queue less, never allocate.
int DeckQueueBlocksFor(double sampleRate);

// The deck's waveform image, 32-bit ARGB pixels (0xAARRGGBB), row by row. The
// deck owns it; the waveform view sizes and draws it.
struct WaveformImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// The steps a fresh deck takes from the settings (section "preferences"),
// clamped: "pitch_shift_step", "time_stretch_step" (default 100),
// "pitch_shift_altstep", "time_stretch_altstep" (10) in thousandths within
// 0.01 .. 4.0; "seek_step" (100) in milliseconds within 0.01 .. 10 s.
struct DeckSteps {
  double shiftStep = 0.1, tempoStep = 0.1;
  double shiftSmallStep = 0.01, tempoSmallStep = 0.01;
  double seekStep = 0.1;
};
// Reads the settings file: never with the GlobalStateLock held, where an eject
// builds its fresh deck from steps read beforehand.
DeckSteps ReadDeckSteps();

struct Deck {
  // A fresh deck with the steps of the settings, read now.
  Deck();
  // A fresh deck with steps read beforehand; touches no file.
  explicit Deck(const DeckSteps& steps);
  // Destroys the peaks, the source, the pitch shifter, the bitmap and
  // every block, in that order.
  ~Deck();
  Deck(const Deck&) = delete;
  Deck& operator=(const Deck&) = delete;

  // --- Queue (its own lock, DeckQueueLock; see deck_queue.h) ---

  // Queues count values over as many free blocks as they need; false, and
  // nothing queued, when the pool has too few.
  bool QueueBlock(const double* values, int count, double blockSourcePosition);
  // Empties every queued block into the pool.
  void FlushQueue();
  // Makes every block a free one again and sizes the pool for the output
  // rate published now: the load of a track calls it on the fresh deck,
  // before any other thread can reach the deck (it may allocate).
  void FreeAllBlocks();
  // Bytes of unread samples queued.
  int64_t QueuedBytes() { return queue.QueuedBytes(); }

  // --- Transport (GlobalStateLock held) ---

  // Moves to seconds, clamped to 0 .. length: below 0 goes to 0 and clears
  // endOfSource; past the end goes to length and sets it. Flushes the queue;
  // the pitch shifter keeps what it holds. Nothing without a source.
  void Seek(double seconds);
  // True while the deck should be filled further: loaded, not at its end, a
  // streamer active and less than refillThresholdMs of audio queued.
  bool BufferLevel();
  // Reads one chunk from the source, normalises it, passes it through the
  // pitch shifter and queues what comes out. False when nothing could be
  // rendered (no source or shifter, no rate, the source has ended, or the
  // queue's pool has too few free blocks for what the render may put out:
  // then nothing is read, and the next pass tries again). At the end of the
  // source the shifter is flushed and its tail queued, over as many passes
  // as the pool needs, before endOfSource is set, so the mixer always hears
  // the whole track. Allocates nothing: its scratch buffers are sized when
  // the deck is built.
  bool RenderBlock();
  // Whether the source's next chunk is not in memory yet (it has then been
  // asked for, engine/reads_ahead.h): RenderBlock would render nothing.
  bool NextRenderWaitsForDisk();
  // Has the source keep the first chunks at the cue point and at each set
  // hot cue in memory; called whenever one of them changes. May allocate:
  // never on the deck worker.
  void KeepJumpTargetsInMemory();
  // Playing, cue held or a hot cue held. Safe on any thread.
  bool IsBusy() const;
  // Carries out the end of the track that the mixer noticed: forward, the
  // deck stops at its length; reverse, it stops at 0 with reverse off and
  // refills from the start. Does nothing when the deck is no longer at its
  // end (a seek came first). Deck worker, GlobalStateLock held.
  void HandleEndOfTrack();

  // Turns this fresh deck into a loaded one for the track at path (the media
  // file the load was asked for): takes the normalisation switches and gain
  // from results, reads the peaks file into memory, opens the cache file (named from path),
  // makes the pitch shifter and reads title and artist through a tagger, then
  // makes a loaded deck ready to play: the shifter given the output rate (it
  // grows its buffers then), the cue point's blocks kept, and the first
  // blocks queued, waiting up to a second for a busy disk. True when the
  // deck is loaded: source, read peaks file and shifter exist and
  // the output rate is usable. Media loader thread, on a fresh deck that no
  // other thread can reach yet, so without the GlobalStateLock: the loader
  // swaps the deck in afterwards. The last step of a track's preparation, and defined with it
  // (engine/prepare/deck_load.cpp): it opens the cache-file source, which
  // this library does not know. Nothing in this library calls it.
  bool LoadTrack(const std::string& path, int32_t blocksPerSecond, const LoudnessResults& results);

  // --- Actions on one deck (GlobalStateLock held) ---

  void SetFastBackward(bool on);
  void SetFastForward(bool on);
  void EnableCue();
  void ReleaseCue();
  // n = 1 .. 4; other numbers are ignored.
  void SetHotCue(int n);
  void ReleaseHotCue(int n);
  void ClearHotCue(int n);
  bool HasHotCue(int n) const;

  // --- Queue fields ---
  DeckQueue queue;
  int32_t refillThresholdMs = kRefillThresholdMs;
  // Scratch of RenderBlock (deck worker only), reserved for the most a
  // render needs.
  std::vector<double> workBuffer;
  std::vector<double> shifterOutput;

  // --- Track ---
  std::unique_ptr<PcmSource> source;  // the reverse flag of the deck is the source's
  bool loaded = false;
  std::atomic<bool> endOfSource{false};
  double length = 0.0;
  // Source position of what is heard: the block the mixer plays, or the target
  // of the last seek. Written by the mixer.
  std::atomic<double> position{0.0};
  std::string title;
  std::string artist;
  std::unique_ptr<PitchShift> pitchShifter;
  bool normalize = false;
  bool downwardOnly = false;
  double gainDb = 0.0;
  // Fraction of an output frame owed by the pitch shifter, carried from block
  // to block so that at any tempo exactly frames / tempo come out on average.
  double shifterFramesOwed = 0.0;

  // --- Shift and tempo ---
  double shift = 1.0;
  double tempo = 1.0;
  double shiftMin = 0.25, shiftMax = 4.0;
  double tempoMin = kTempoMin, tempoMax = kTempoMax;
  double shiftStep = 0.1, tempoStep = 0.1;
  double shiftSmallStep = 0.01, tempoSmallStep = 0.01;
  double seekStep = 0.1;  // seconds

  // --- Level, cue and scan ---
  std::atomic<double> faderDb{0.0};  // 0 full level, -150 silence
  std::atomic<bool> playing{false};
  std::atomic<bool> cueHeld{false};
  double cuePoint = 0.0;
  std::array<std::atomic<bool>, kHotCueCount> hotCueHeld{};  // hot cues 1 .. 4
  std::map<int, double> hotCues;                             // number -> seconds; absent = not set
  bool rewinding = false;
  bool fastForwarding = false;
  bool savedReverse = false;
  double savedShift = 0.0;
  double savedTempo = 0.0;

  // Set by the mixer when it finds the deck played out (end of source, queue
  // empty); the deck worker handles it under the GlobalStateLock.
  std::atomic<bool> endOfTrackNoticed{false};

  // --- Waveform ---
  WaveformImage waveformBitmap;
  int32_t peakBlocksPerSecond = 0;
  // The whole peaks file (see peaks_file.h): block b is the bytes 8 x b to
  // 8 x b + 7, channel 1 then channel 2 as little-endian floats.
  std::vector<unsigned char> peaks;

  // Distinct for every deck built in this run, so a view can tell that a deck
  // was replaced.
  const uint64_t serial;

 private:
  // Queues what the flushed shifter still gives, as far as the pool allows;
  // sets endOfSource once it gives nothing more.
  void DrainShifterTail();
  // Rate, channels, pitch and tempo, in that order, as every render gives them.
  void GiveShifterItsSettings(double rate);
  // Made ready before the hand-over: the shifter given its settings and
  // its buffers, the first blocks queued (LoadTrack).
  void MakeReadyToPlay();
  // The shifter has been flushed at the end of the source and its tail is
  // being queued; tailSourcePosition is the position its blocks carry.
  bool drainingShifterTail_ = false;
  // The pitch last handed to the shifter (NaN: none yet).
  double pitchGivenToShifter_ = std::numeric_limits<double>::quiet_NaN();
  int tailFramesDrained_ = 0;
  double tailSourcePosition_ = 0.0;
  void SetScan(bool& flag, bool on, bool reverse);
};

// Destroys a deck (null is allowed).
void DestroyDeck(Deck* deck);

}  // namespace engine
