#include "soundtouch_pitch_shift.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

// The boundary converts between doubles and the engine's samples one value at
// a time; an integer build of the library would need scaling as well.
static_assert(std::is_same_v<soundtouch::SAMPLETYPE, float>, "SoundTouch must be a float-sample build");

namespace {

// Engine construction and deletion, process-wide: the two decks' shifters are
// made and destroyed on different host threads.
std::mutex EngineLock;

constexpr double kRateChangeThresholdHz = 0.1;
constexpr double kRatioChangeThreshold = 1e-7;
constexpr double kMinPitch = 1.0 / 32.0;
constexpr double kMaxPitch = 32.0;
constexpr double kMinTempo = 0.001;
constexpr double kMaxTempo = 32.0;
// The engine refuses (throws for) anything outside these.
constexpr int kMaxEngineRateHz = 192000;
constexpr int kMaxEngineChannels = SOUNDTOUCH_MAX_CHANNELS;
// Pending output is rounded up with this much slack, so that a pending of
// 500.00000001 made of floating-point residue still asks for 500 frames.
constexpr double kPendingRoundUp = 0.9999999;

constexpr int kSilenceValues = 256;
const float kSilence[kSilenceValues] = {};

// The host's largest block, and what the buffers are grown for ahead of use:
// the tempo and pitch range of a deck, a flush tail of the slowest tempo.
constexpr int kHostBlockFrames = 2048;
constexpr int kAheadChannels = 2;
constexpr int kAheadBlocks = 8;
constexpr int kAheadFlushFrames = 1 << 15;
struct TempoAndPitch {
  float tempo;
  float pitch;
};
constexpr TempoAndPitch kAheadSettings[] = {{4.0f, 1.0f}, {0.25f, 1.0f}, {4.0f, 4.0f}, {0.25f, 0.25f}};

struct QualityMode {
  bool antiAliasFilter;
  int antiAliasFilterLength;
  bool quickSeek;
  int sequenceMs;
  int seekWindowMs;
  int overlapMs;
};
constexpr QualityMode kQualityModes[] = {
    {true, 32, false, 82, 14, 12},
    {true, 128, false, 41, 28, 12},
    {false, 32, true, 164, 7, 6},
};
constexpr int kQualityModeCount = static_cast<int>(std::size(kQualityModes));

soundtouch::SoundTouch* MakeSoundTouch() { return new soundtouch::SoundTouch(); }

double Clamp(double x, double low, double high) {
  if (x > high) return high;
  if (x < low) return low;
  return x;  // NaN passes and is then refused by the change threshold
}

// True for a rate the engine takes: (int)(hz + 0.5) within 1 to 192000.
bool IsUsableRate(double hz) { return hz + 0.5 >= 1.0 && hz + 0.5 < kMaxEngineRateHz + 1.0; }

// The engine's ready output in place. SoundTouch keeps this accessor public
// only on its pipe interface.
const float* ReadyFrames(soundtouch::SoundTouch* engine) {
  return static_cast<soundtouch::FIFOSamplePipe*>(engine)->ptrBegin();
}

}  // namespace

SoundTouchPitchShift::SoundTouchPitchShift(SoundTouchEngineMaker makeEngine)
    : makeEngine_(makeEngine ? makeEngine : &MakeSoundTouch) {
  Reset();
}

SoundTouchPitchShift::~SoundTouchPitchShift() {
  std::lock_guard<std::mutex> lock(EngineLock);
  delete engine_;
}

void SoundTouchPitchShift::SetSampleRate(double hz) {
  if (!(std::fabs(rate_ - hz) > kRateChangeThresholdHz)) return;
  // An unusable rate leaves the previous one in force.
  if (!IsUsableRate(hz)) return;
  if (engine_) {
    try {
      engine_->setSampleRate(static_cast<unsigned>(static_cast<int>(hz + 0.5)));
      // The engine's buffers scale with the rate; before any input it holds
      // nothing of the host's that growing them could lose.
      if (!inputGiven_) GrowBuffersAhead();
    } catch (...) {
      return;
    }
  }
  rate_ = hz;
}

void SoundTouchPitchShift::SetChannels(int channels) {
  if (channels == channels_) return;
  // An unusable count leaves the previous one in force.
  if (channels < 1 || channels > kMaxEngineChannels) return;
  if (engine_) {
    try {
      engine_->setChannels(static_cast<unsigned>(channels));
      engine_->clear();
      GrowBuffersAhead();
    } catch (...) {
      return;
    }
  }
  channels_ = channels;
  inputGiven_ = false;
}

void SoundTouchPitchShift::SetPitch(double ratio) {
  ratio = Clamp(ratio, kMinPitch, kMaxPitch);
  if (!(std::fabs(pitch_ - ratio) > kRatioChangeThreshold)) return;
  pitch_ = ratio;
  if (!engine_) return;
  try {
    engine_->setPitch(static_cast<float>(ratio));
  } catch (...) {
  }
}

void SoundTouchPitchShift::SetTempo(double ratio) {
  ratio = Clamp(ratio, kMinTempo, kMaxTempo);
  if (!(std::fabs(tempo_ - ratio) > kRatioChangeThreshold)) return;
  tempo_ = ratio;
  if (!engine_) return;
  try {
    engine_->setTempo(static_cast<float>(ratio));
  } catch (...) {
  }
}

void SoundTouchPitchShift::Reset() {
  pending_ = 0.0;
  {
    std::lock_guard<std::mutex> lock(EngineLock);
    delete engine_;
    engine_ = nullptr;
    try {
      engine_ = makeEngine_();
    } catch (...) {
      engine_ = nullptr;
    }
  }
  if (engine_) {
    try {
      engine_->setSampleRate(static_cast<unsigned>(static_cast<int>(rate_ + 0.5)));
      engine_->setTempo(static_cast<float>(tempo_));
      engine_->setPitch(static_cast<float>(pitch_));
      engine_->setChannels(static_cast<unsigned>(channels_));
      ApplyQuality();
      GrowBuffersAhead();
    } catch (...) {
      // An engine that cannot take the settings would throw at the first
      // samples; the shifter goes on without one.
      std::lock_guard<std::mutex> lock(EngineLock);
      delete engine_;
      engine_ = nullptr;
    }
  }
  inputGiven_ = false;
  flushBuffer_.Resize(0);
  flushReadOffset_ = 0;
}

double* SoundTouchPitchShift::GetInputBuffer(int frames) {
  if (!engine_) return nullptr;
  inputGiven_ = true;
  const int64_t bytes = static_cast<int64_t>(std::max(frames, 0)) * channels_ * sizeof(double);
  if (bytes > std::numeric_limits<int32_t>::max() || !inputBuffer_.Resize(static_cast<int32_t>(bytes))) {
    // No room: PutSamples then finds nothing to take.
    inputBuffer_.Resize(0);
    return nullptr;
  }
  return static_cast<double*>(inputBuffer_.Get());
}

void SoundTouchPitchShift::PutSamples(int frames) {
  if (!engine_ || frames <= 0) return;
  // Never read past what GetInputBuffer made room for, whatever the caller asks.
  const int framesInBuffer = inputBuffer_.GetSize() / static_cast<int32_t>(channels_ * sizeof(double));
  frames = std::min(frames, framesInBuffer);
  if (frames <= 0) return;
  const int values = frames * channels_;
  auto* floats = static_cast<float*>(floatBuffer_.Resize(values * static_cast<int32_t>(sizeof(float))));
  if (!floats) return;
  const auto* doubles = static_cast<const double*>(inputBuffer_.Get());
  for (int i = 0; i < values; ++i) floats[i] = static_cast<float>(doubles[i]);
  try {
    engine_->putSamples(floats, static_cast<unsigned>(frames));
  } catch (...) {
    return;
  }
  pending_ += frames / tempo_;
}

void SoundTouchPitchShift::Flush() {
  if (!engine_ || channels_ == 0) return;
  const int32_t frameBytes = channels_ * static_cast<int32_t>(sizeof(double));
  if (flushReadOffset_ >= flushBuffer_.GetSize()) {
    // Everything flushed before has been handed out: start from the front.
    flushBuffer_.Resize(0);
    flushReadOffset_ = 0;
  }
  // What the flush buffer can still hold bounds the frames asked for.
  const double roomFrames = (std::numeric_limits<int32_t>::max() - flushBuffer_.GetSize()) / frameBytes;
  const double wanted = std::floor(pending_ + kPendingRoundUp);
  const int needed = wanted > 0.0 ? static_cast<int>(std::min(wanted, roomFrames)) : 0;
  try {
    const unsigned silenceFrames = static_cast<unsigned>(kSilenceValues / channels_);
    while (static_cast<int64_t>(engine_->numSamples()) < needed) engine_->putSamples(kSilence, silenceFrames);
    if (needed > 0) AppendEngineFramesToFlushBuffer(needed);
  } catch (...) {
  }
  pending_ = 0.0;
  try {
    engine_->clear();
  } catch (...) {
  }
}

void SoundTouchPitchShift::AppendEngineFramesToFlushBuffer(int frames) {
  const int values = frames * channels_;
  const int32_t oldSize = flushBuffer_.GetSize();
  auto* base =
      static_cast<char*>(flushBuffer_.Resize(oldSize + values * static_cast<int32_t>(sizeof(double))));
  if (base) {
    auto* out = reinterpret_cast<double*>(base + oldSize);
    const float* ready = ReadyFrames(engine_);
    for (int i = 0; i < values; ++i) out[i] = ready[i];
  }
  engine_->receiveSamples(static_cast<unsigned>(frames));
}

int SoundTouchPitchShift::ReceiveSamples(int maxFrames, double* out) {
  if (!engine_ || maxFrames <= 0 || !out || channels_ <= 0) return 0;
  const int32_t frameBytes = channels_ * static_cast<int32_t>(sizeof(double));

  int flushedFrames = 0;
  const int32_t unreadBytes = flushBuffer_.GetSize() - flushReadOffset_;
  if (unreadBytes >= static_cast<int32_t>(sizeof(double))) {
    flushedFrames = std::min(maxFrames, unreadBytes / frameBytes);
    auto* base = static_cast<char*>(flushBuffer_.Get());
    std::memcpy(out, base + flushReadOffset_, static_cast<size_t>(flushedFrames) * frameBytes);
    flushReadOffset_ += flushedFrames * frameBytes;
    if (flushReadOffset_ >= flushBuffer_.GetSize() / 2) {
      // Keep the buffer from creeping forward: the unread rest moves to the front.
      const int32_t rest = flushBuffer_.GetSize() - flushReadOffset_;
      std::memmove(base, base + flushReadOffset_, static_cast<size_t>(rest));
      flushBuffer_.Resize(rest);
      flushReadOffset_ = 0;
    }
    out += static_cast<ptrdiff_t>(flushedFrames) * channels_;
    maxFrames -= flushedFrames;
  }

  int engineFrames = 0;
  if (maxFrames > 0) {
    try {
      engineFrames = static_cast<int>(std::min<int64_t>(maxFrames, engine_->numSamples()));
      const float* ready = ReadyFrames(engine_);
      const int values = engineFrames * channels_;
      for (int i = 0; i < values; ++i) out[i] = ready[i];
      engine_->receiveSamples(static_cast<unsigned>(engineFrames));
      pending_ -= engineFrames;
    } catch (...) {
      engineFrames = 0;
    }
  }
  return flushedFrames + engineFrames;
}

void SoundTouchPitchShift::SetQuality(int mode) {
  quality_ = mode;
  ApplyQuality();
}

void SoundTouchPitchShift::ApplyQuality() {
  if (quality_ < 0 || quality_ >= kQualityModeCount) quality_ = 0;
  if (!engine_) return;
  const QualityMode& mode = kQualityModes[quality_];
  try {
    engine_->setSetting(SETTING_USE_AA_FILTER, mode.antiAliasFilter ? 1 : 0);
    engine_->setSetting(SETTING_AA_FILTER_LENGTH, mode.antiAliasFilterLength);
    engine_->setSetting(SETTING_USE_QUICKSEEK, mode.quickSeek ? 1 : 0);
    // Each of these passes the engine's current values of the other two on;
    // the fixed values replace the engine's automatic lengths.
    engine_->setSetting(SETTING_SEQUENCE_MS, mode.sequenceMs);
    engine_->setSetting(SETTING_SEEKWINDOW_MS, mode.seekWindowMs);
    engine_->setSetting(SETTING_OVERLAP_MS, mode.overlapMs);
  } catch (...) {
  }
}

void SoundTouchPitchShift::GrowBuffersAhead() {
  const int channels = std::max(channels_, kAheadChannels);
  const int32_t blockValues = kHostBlockFrames * channels;
  // Host-side buffers: they keep their allocation when they shrink.
  inputBuffer_.Resize(blockValues * static_cast<int32_t>(sizeof(double)));
  inputBuffer_.Resize(0);
  floatBuffer_.Resize(blockValues * static_cast<int32_t>(sizeof(float)));
  floatBuffer_.Resize(0);
  if (flushReadOffset_ >= flushBuffer_.GetSize()) {
    flushBuffer_.Resize(kAheadFlushFrames * channels * static_cast<int32_t>(sizeof(double)));
    flushBuffer_.Resize(0);
    flushReadOffset_ = 0;
  }
  if (!engine_) return;
  // The engine's buffers keep their size once grown. Each is driven well
  // past what the host's blocks ask of it: many blocks at once into the
  // input, all of their output held before it is taken.
  const std::vector<float> silence(static_cast<size_t>(kAheadBlocks) * blockValues, 0.0f);
  for (const TempoAndPitch& setting : kAheadSettings) {
    engine_->setTempo(setting.tempo);
    engine_->setPitch(setting.pitch);
    engine_->putSamples(silence.data(), static_cast<unsigned>(kAheadBlocks * kHostBlockFrames));
    engine_->receiveSamples(engine_->numSamples());
    // None of what the engine holds is the host's: nothing is lost.
    engine_->clear();
  }
  engine_->setTempo(static_cast<float>(tempo_));
  engine_->setPitch(static_cast<float>(pitch_));
  engine_->clear();
}

PitchShift* CreateSoundTouchPitchShift() { return new (std::nothrow) SoundTouchPitchShift(); }
