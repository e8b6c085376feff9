#include "engine/deck.h"

#include <algorithm>
#include <cmath>

#include "engine/fader.h"
#include "engine/output_rate.h"
#include "engine/reads_ahead.h"
#include "engine/settings_access.h"
#include "engine/tolerance.h"
#include "platform/file_io.h"
#include "platform/real_time_thread.h"
#include "pluginhost/pcm_source.h"
#include "pluginhost/pitch_shift.h"

namespace engine {

namespace {

std::atomic<uint64_t> nextDeckSerial{1};

// A step setting in thousandths (or milliseconds), as a double, clamped.
double ReadStep(const char* key, int defaultValue, double low, double high) {
  const double value = ReadPreferenceInt(key, defaultValue) / 1000.0;
  return std::clamp(value, low, high);
}

// Output frames a drained shifter tail may yield at most; a shifter that keeps
// answering must not hold the deck worker forever.
constexpr int kMaxTailFrames = 1 << 20;
constexpr int kTailChunkFrames = DeckQueue::kBlockValues / kDeckChannels;

constexpr double kUnknownRateSizing = 48000.0;
constexpr int kFastestRenderFrames = static_cast<int>(kRenderChunkValues / kDeckChannels / kTempoMax);

}  // namespace

int DeckQueueBlocksFor(double sampleRate) {
  const double rate = sampleRate > 0.0 ? sampleRate : kUnknownRateSizing;
  const double thresholdFrames = std::ceil(rate * kRefillThresholdMs / 1000.0);
  const int thresholdBlocks = static_cast<int>(std::ceil(thresholdFrames / kFastestRenderFrames));
  const int renderBlocks = (kMaxRenderOutputValues + DeckQueue::kBlockValues - 1) / DeckQueue::kBlockValues;
  return 2 * (thresholdBlocks + renderBlocks + 1);
}

DeckSteps ReadDeckSteps() {
  DeckSteps steps;
  steps.shiftStep = ReadStep("pitch_shift_step", 100, 0.01, 4.0);
  steps.tempoStep = ReadStep("time_stretch_step", 100, 0.01, 4.0);
  steps.shiftSmallStep = ReadStep("pitch_shift_altstep", 10, 0.01, 4.0);
  steps.tempoSmallStep = ReadStep("time_stretch_altstep", 10, 0.01, 4.0);
  steps.seekStep = ReadStep("seek_step", 100, 0.01, 10.0);
  return steps;
}

Deck::Deck() : Deck(ReadDeckSteps()) {}

Deck::Deck(const DeckSteps& steps) : serial(nextDeckSerial.fetch_add(1)) {
  shiftStep = steps.shiftStep;
  tempoStep = steps.tempoStep;
  shiftSmallStep = steps.shiftSmallStep;
  tempoSmallStep = steps.tempoSmallStep;
  seekStep = steps.seekStep;
  workBuffer.reserve(kRenderChunkValues);
  shifterOutput.reserve(std::max(kMaxRenderOutputValues, kTailChunkFrames * kDeckChannels));
  queue.Reset(DeckQueueBlocksFor(ActiveSampleRate()));
}

Deck::~Deck() {
  hotCues.clear();
  peaks = std::vector<unsigned char>();
  source.reset();
  pitchShifter.reset();
  waveformBitmap = WaveformImage();
}

void DestroyDeck(Deck* deck) { delete deck; }

// ---------------------------------------------------------------- queue

bool Deck::QueueBlock(const double* values, int count, double blockSourcePosition) {
  return queue.Push(values, count, blockSourcePosition);
}

void Deck::FlushQueue() { queue.Flush(); }

void Deck::FreeAllBlocks() {
  queue.Reset(std::max(queue.BlockCount(), DeckQueueBlocksFor(ActiveSampleRate())));
}

// ------------------------------------------------------------- transport

void Deck::Seek(double seconds) {
  if (!source) return;
  double target = seconds;
  bool atEnd = false;
  if (IsLess(seconds, 0.0) || std::isnan(seconds)) {
    target = 0.0;
  } else if (IsGreater(seconds, length)) {
    target = length;
    atEnd = true;
  }
  // The end flag is set before the queue is emptied and cleared before it, so
  // the mixer never sees "at the end, nothing queued" for a deck that is only
  // moving within its track.
  endOfSource = atEnd;
  endOfTrackNoticed = false;
  drainingShifterTail_ = false;
  FlushQueue();
  source->SetPosition(target);
  position = target;
}

bool Deck::BufferLevel() {
  if (!loaded || endOfSource || !source) return false;
  const double rate = ActiveSampleRate();
  if (rate <= 0.0) return false;
  int channels = source->GetNumChannels();
  if (channels <= 0) channels = kDeckChannels;
  const double bufferedMs = static_cast<double>(QueuedBytes()) / (channels * rate * 8.0) * 1000.0;
  return static_cast<int64_t>(bufferedMs) < refillThresholdMs;
}

bool Deck::NextRenderWaitsForDisk() {
  if (endOfSource || drainingShifterTail_) return false;
  auto* readsAhead = dynamic_cast<ReadsAhead*>(source.get());
  return readsAhead && readsAhead->NextChunkWaitsForDisk();
}

void Deck::KeepJumpTargetsInMemory() {
  auto* readsAhead = dynamic_cast<ReadsAhead*>(source.get());
  if (!readsAhead) return;
  readsAhead->KeepInMemory(0, cuePoint);
  for (int n = 1; n <= kHotCueCount; ++n) {
    auto cue = hotCues.find(n);
    readsAhead->KeepInMemory(n, cue != hotCues.end() ? cue->second : -1.0);
  }
}

void Deck::GiveShifterItsSettings(double rate) {
  PitchShift& shifter = *pitchShifter;
  shifter.SetSampleRate(rate);
  shifter.SetChannels(kDeckChannels);
  {
    // A shifter may rebuild its filters when the pitch changes (SoundTouch
    // does, allocating): the one step of a pass the worker's rules let
    // allocate.
    platform::RealTimeAllocationPermit pitchChange(shift != pitchGivenToShifter_);
    shifter.SetPitch(shift);
    pitchGivenToShifter_ = shift;
  }
  shifter.SetTempo(std::clamp(tempo, kTempoMin, kTempoMax));
}

bool Deck::RenderBlock() {
  if (endOfSource || !source || !pitchShifter) return false;
  const double rate = ActiveSampleRate();
  if (rate <= 0.0) return false;
  // Read nothing that could not be queued: the shifter's output of this
  // render would be lost. Only the mixer gives blocks back meanwhile.
  if (!queue.HasRoomFor(drainingShifterTail_ ? kTailChunkFrames * kDeckChannels : kMaxRenderOutputValues))
    return false;
  if (drainingShifterTail_) {
    DrainShifterTail();
    return false;
  }

  workBuffer.resize(kRenderChunkValues);
  const double blockSourcePosition = source->GetPosition();
  int valueCount = source->GetSamples(workBuffer.data(), kRenderChunkValues);
  // A source must not claim more than it was asked for.
  valueCount = std::clamp(valueCount, 0, kRenderChunkValues);
  workBuffer.resize(static_cast<size_t>(valueCount));

  if (valueCount == 0) {
    // Not the end: the chunk is still on its way from the disk.
    if (NextRenderWaitsForDisk()) return false;
    pitchShifter->Flush();
    drainingShifterTail_ = true;
    tailFramesDrained_ = 0;
    tailSourcePosition_ = blockSourcePosition;
    DrainShifterTail();
    return false;
  }

  // An infinite or NaN gain (the loudness of silence) counts as 0 dB.
  const bool gainUsable = std::isfinite(gainDb);
  if (normalize && gainUsable && (!downwardOnly || IsLess(gainDb, 0.0))) {
    const double factor = DbToGain(gainDb);
    for (double& value : workBuffer) value *= factor;
  }

  // The actions keep the tempo within its range; the clamp keeps the output
  // within the scratch buffer whatever happens.
  const double renderTempo = std::clamp(tempo, kTempoMin, kTempoMax);
  GiveShifterItsSettings(rate);
  PitchShift& shifter = *pitchShifter;

  // Only whole frames go in: an odd count leaves its last value out.
  const int inputFrames = valueCount / kDeckChannels;
  if (inputFrames > 0) {
    double* input = shifter.GetInputBuffer(inputFrames);
    if (input) {
      std::copy_n(workBuffer.data(), inputFrames * kDeckChannels, input);
      shifter.PutSamples(inputFrames);
    }
  }

  shifterFramesOwed += inputFrames / renderTempo;
  const int expectedFrames =
      std::min(static_cast<int>(shifterFramesOwed), kMaxRenderOutputValues / kDeckChannels);
  shifterFramesOwed -= expectedFrames;
  if (expectedFrames >= 1) {
    shifterOutput.resize(static_cast<size_t>(expectedFrames) * kDeckChannels);
    int received = shifter.ReceiveSamples(expectedFrames, shifterOutput.data());
    received = std::clamp(received, 0, expectedFrames);
    // Nothing is queued while the shifter is still filling (its latency).
    if (received > 0) QueueBlock(shifterOutput.data(), received * kDeckChannels, blockSourcePosition);
  }
  return true;
}

void Deck::DrainShifterTail() {
  PitchShift& shifter = *pitchShifter;
  shifterOutput.resize(kTailChunkFrames * kDeckChannels);
  while (tailFramesDrained_ < kMaxTailFrames) {
    if (!queue.HasRoomFor(kTailChunkFrames * kDeckChannels)) return;  // the next pass goes on
    int received = shifter.ReceiveSamples(kTailChunkFrames, shifterOutput.data());
    received = std::clamp(received, 0, kTailChunkFrames);
    if (received == 0) break;
    QueueBlock(shifterOutput.data(), received * kDeckChannels, tailSourcePosition_);
    tailFramesDrained_ += received;
  }
  drainingShifterTail_ = false;
  shifterFramesOwed = 0.0;
  endOfSource = true;
}

bool Deck::IsBusy() const {
  if (playing || cueHeld) return true;
  for (const std::atomic<bool>& held : hotCueHeld)
    if (held) return true;
  return false;
}

void Deck::HandleEndOfTrack() {
  if (!endOfTrackNoticed.exchange(false)) return;
  if (!source || !IsBusy() || !endOfSource || QueuedBytes() != 0) return;
  if (source->GetReverse()) {
    position = 0.0;
    source->SetReverse(false);
    Seek(0.0);
    playing = false;
  } else {
    playing = false;
    position = length;
  }
}

}  // namespace engine
