#include "engine/deck.h"

#include <algorithm>
#include <cmath>

#include "engine/fader.h"
#include "engine/output_rate.h"
#include "engine/settings_access.h"
#include "engine/tolerance.h"
#include "platform/file_io.h"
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

}  // namespace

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
}

Deck::~Deck() {
  hotCues.clear();
  peaks = std::vector<unsigned char>();
  source.reset();
  pitchShifter.reset();
  waveformBitmap = WaveformImage();
  FreeAllBlocks();
}

void DestroyDeck(Deck* deck) { delete deck; }

// ---------------------------------------------------------------- queue

void Deck::QueueBlock(const double* values, int count, double blockSourcePosition) {
  if (!values || count <= 0) return;
  DeckBlock* block = nullptr;
  {
    std::lock_guard<DeckMutex> lock(DeckQueueLock);
    block = freeBlocks.PopFront();
  }
  // Filling happens outside the lock: the block belongs to no list meanwhile,
  // and growing it may allocate, which must not delay the mixer.
  if (!block) block = new DeckBlock;
  block->Clear();
  block->samples.assign(values, values + count);
  block->sourcePosition = blockSourcePosition;
  std::lock_guard<DeckMutex> lock(DeckQueueLock);
  queuedBlocks.PushBack(block);
  queuedBytes += block->UnreadBytes();
}

DeckBlock* Deck::DequeueBlock() {
  std::lock_guard<DeckMutex> lock(DeckQueueLock);
  DeckBlock* block = queuedBlocks.PopFront();
  if (block) queuedBytes -= block->UnreadBytes();
  return block;
}

void Deck::RecycleBlock(DeckBlock* block) {
  if (!block) return;
  block->Clear();
  std::lock_guard<DeckMutex> lock(DeckQueueLock);
  freeBlocks.PushFront(block);
}

void Deck::FlushQueue() {
  std::lock_guard<DeckMutex> lock(DeckQueueLock);
  queuedBlocks.DrainEach([this](DeckBlock* block) {
    block->Clear();
    freeBlocks.PushFront(block);
  });
  queuedBytes = 0;
}

void Deck::FreeAllBlocks() {
  std::lock_guard<DeckMutex> lock(DeckQueueLock);
  queuedBlocks.DrainEach([](DeckBlock* block) { delete block; });
  freeBlocks.DrainEach([](DeckBlock* block) { delete block; });
  queuedBytes = 0;
}

int64_t Deck::QueuedBytes() {
  std::lock_guard<DeckMutex> lock(DeckQueueLock);
  return queuedBytes;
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

bool Deck::RenderBlock() {
  if (endOfSource || !source || !pitchShifter) return false;
  const double rate = ActiveSampleRate();
  if (rate <= 0.0) return false;

  workBuffer.resize(kRenderChunkValues);
  const double blockSourcePosition = source->GetPosition();
  int valueCount = source->GetSamples(workBuffer.data(), kRenderChunkValues);
  // A source must not claim more than it was asked for.
  valueCount = std::clamp(valueCount, 0, kRenderChunkValues);
  workBuffer.resize(static_cast<size_t>(valueCount));

  if (valueCount == 0) {
    DrainShifterAtEnd(blockSourcePosition);
    endOfSource = true;
    return false;
  }

  // An infinite or NaN gain (the loudness of silence) counts as 0 dB.
  const bool gainUsable = std::isfinite(gainDb);
  if (normalize && gainUsable && (!downwardOnly || IsLess(gainDb, 0.0))) {
    const double factor = DbToGain(gainDb);
    for (double& value : workBuffer) value *= factor;
  }

  PitchShift& shifter = *pitchShifter;
  shifter.SetSampleRate(rate);
  shifter.SetChannels(kDeckChannels);
  shifter.SetPitch(shift);
  shifter.SetTempo(tempo);

  // Only whole frames go in: an odd count leaves its last value out.
  const int inputFrames = valueCount / kDeckChannels;
  if (inputFrames > 0) {
    double* input = shifter.GetInputBuffer(inputFrames);
    if (input) {
      std::copy_n(workBuffer.data(), inputFrames * kDeckChannels, input);
      shifter.PutSamples(inputFrames);
    }
  }

  shifterFramesOwed += inputFrames / tempo;
  const int expectedFrames = static_cast<int>(shifterFramesOwed);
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

void Deck::DrainShifterAtEnd(double blockSourcePosition) {
  PitchShift& shifter = *pitchShifter;
  shifter.Flush();
  constexpr int kTailChunkFrames = kRenderChunkValues / kDeckChannels;
  shifterOutput.resize(kTailChunkFrames * kDeckChannels);
  int drained = 0;
  while (drained < kMaxTailFrames) {
    int received = shifter.ReceiveSamples(kTailChunkFrames, shifterOutput.data());
    received = std::clamp(received, 0, kTailChunkFrames);
    if (received == 0) break;
    QueueBlock(shifterOutput.data(), received * kDeckChannels, blockSourcePosition);
    drained += received;
  }
  shifterFramesOwed = 0.0;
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
