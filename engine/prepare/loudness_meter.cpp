/*
 * Measures a track block by block with libebur128 and turns the loudness into a gain towards a
 * reference level. A job runs Reset, Start, AddFrames for each block and then Finish, after which
 * Results packs settings and figures into a table. The normalize setting doubles as the error
 * state: a failure clears it, and from then on AddFrames and Finish skip their measuring. The
 * figures outlive the library's state, which Finish frees.
 */
#include "engine/prepare/loudness_meter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/settings_access.h"

namespace engine {

namespace {
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// The library's flags contain one another, so all bits must match: the short-term flag is 3, and
// mask 1 shares a bit with it without measuring short-term loudness.
bool Has(int mask, int flags) { return (mask & flags) == flags; }

ebur128_state* Meter(void* state) { return static_cast<ebur128_state*>(state); }
}  // namespace

// Minus infinity lets the first reading win every std::max, and a gain that was never derived
// fails the finite test in Finish.
LoudnessFigures::LoudnessFigures()
    : momentaryMax(kMinusInfinity),
      shortTermMax(kMinusInfinity),
      integrated(kMinusInfinity),
      range(kMinusInfinity),
      samplePeak(kMinusInfinity),
      truePeak(kMinusInfinity),
      gainDb(kMinusInfinity) {}

double ReferenceLufsFor(int setting) {
  switch (setting) {
    case 1:
      return -18.0;
    case 2:
      return -16.0;
    case 3:
      return -14.0;
    case 4:
      return -11.0;
    default:
      return -23.0;
  }
}

int ModeMaskFor(int setting) {
  // Each step adds one bit, and with it one more measurement: momentary, short-term, integrated,
  // range, sample peak, true peak.
  static constexpr int kMasks[] = {1, 3, 7, 15, 31, 63};
  return setting >= 0 && setting <= 5 ? kMasks[setting] : 7;
}

// The result is a snapshot that Reset copies, so a preference changed during a job counts only
// from the next one.
LoudnessSettings ReadLoudnessSettings() {
  LoudnessSettings settings;
  settings.normalize = ReadPreferenceInt("ebur128_normalization", 0) != 0;
  settings.downwardOnly = ReadPreferenceInt("ebur128_downward_only", 1) != 0;
  settings.referenceLufs = ReferenceLufsFor(ReadPreferenceInt("ebur128_reference", 0));
  settings.modeMask = ModeMaskFor(ReadPreferenceInt("ebur128_mode", 2));
  return settings;
}

LoudnessMeter::~LoudnessMeter() { Destroy(); }

void LoudnessMeter::Reset(const LoudnessSettings& settings) {
  Destroy();
  settings_ = settings;
  figures_ = LoudnessFigures();
  momentaryElapsedMs_ = 0;
  shortTermElapsedMs_ = 0;
}

void LoudnessMeter::Start(int channels, double rate) {
  if (!settings_.normalize) return;
  Destroy();
  channels_ = channels;
  rate_ = rate;
  // The library refuses 0 or more than 64 channels and rates outside
  // 16 .. 2822400 Hz; a rate it cannot hold as an integer never reaches it.
  if (channels <= 0 || !(rate >= 1.0 && rate < 1e9)) {
    // NaN rates end here too, because every comparison with NaN is false and the range test is
    // negated.
    Fail();
    return;
  }
  state_ =
      ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), settings_.modeMask);
  if (!state_) {
    Fail();
    return;
  }
  if (channels > 0) ebur128_set_channel(Meter(state_), 0, EBUR128_LEFT);
  if (channels > 1) ebur128_set_channel(Meter(state_), 1, EBUR128_RIGHT);
}

void LoudnessMeter::AddFrames(const double* values, int frames) {
  if (!settings_.normalize || !state_ || frames <= 0) return;
  // A failure leaves the state allocated; Finish, Reset or the destructor frees it later.
  if (ebur128_add_frames_double(Meter(state_), values, static_cast<size_t>(frames)) != EBUR128_SUCCESS) {
    Fail();
    return;
  }
  // Cut to whole milliseconds per block: 2048 frames at 44100 Hz count as 46, so the 400 ms window
  // is reached at the ninth block, with 414.
  const int elapsedMs = static_cast<int>(frames / rate_ * 1000.0);
  momentaryElapsedMs_ += elapsedMs;
  shortTermElapsedMs_ += elapsedMs;
  TakeReadings();
}

void LoudnessMeter::TakeReadings() {
  const int mask = settings_.modeMask;
  double value = 0.0;
  if (Has(mask, EBUR128_MODE_M) && momentaryElapsedMs_ >= kMomentaryWindowMs) {
    // Starting again from 0 drops the excess, so readings lie at least one window apart and the
    // maximum covers only those moments.
    momentaryElapsedMs_ = 0;
    if (ebur128_loudness_momentary(Meter(state_), &value) != EBUR128_SUCCESS) return Fail();
    figures_.momentaryMax = std::max(figures_.momentaryMax, value);
  }
  if (Has(mask, EBUR128_MODE_S) && shortTermElapsedMs_ >= kShortTermWindowMs) {
    shortTermElapsedMs_ = 0;
    if (ebur128_loudness_shortterm(Meter(state_), &value) != EBUR128_SUCCESS) return Fail();
    figures_.shortTermMax = std::max(figures_.shortTermMax, value);
  }
  // The library keeps its peaks over all frames so far, so these need no window.
  if (Has(mask, EBUR128_MODE_SAMPLE_PEAK)) {
    for (int c = 0; c < channels_; ++c) {
      if (ebur128_sample_peak(Meter(state_), static_cast<unsigned>(c), &value) != EBUR128_SUCCESS)
        return Fail();
      figures_.samplePeak = std::max(figures_.samplePeak, value);
    }
  }
  if (Has(mask, EBUR128_MODE_TRUE_PEAK)) {
    for (int c = 0; c < channels_; ++c) {
      if (ebur128_true_peak(Meter(state_), static_cast<unsigned>(c), &value) != EBUR128_SUCCESS)
        return Fail();
      figures_.truePeak = std::max(figures_.truePeak, value);
    }
  }
}

void LoudnessMeter::Finish() {
  if (settings_.normalize && state_) {
    const int mask = settings_.modeMask;
    const double reference = settings_.referenceLufs;
    // The later assignments win. With reference -23, a momentary maximum of -10 gives -13, which
    // an integrated loudness of -14 then replaces with -9.
    if (Has(mask, EBUR128_MODE_M)) figures_.gainDb = reference - figures_.momentaryMax;
    if (Has(mask, EBUR128_MODE_S)) figures_.gainDb = reference - figures_.shortTermMax;
    if (Has(mask, EBUR128_MODE_I)) {
      double integrated = 0.0;
      if (ebur128_loudness_global(Meter(state_), &integrated) == EBUR128_SUCCESS) {
        figures_.integrated = integrated;
        figures_.gainDb = reference - integrated;
      } else {
        Fail();
      }
    }
    // Checked again because a failed integrated reading has just cleared it.
    if (settings_.normalize && Has(mask, EBUR128_MODE_LRA)) {
      double range = 0.0;
      if (ebur128_loudness_range(Meter(state_), &range) == EBUR128_SUCCESS) {
        figures_.range = range;
      } else {
        Fail();
      }
    }
    // Silence, or a track shorter than the window, measures minus infinity:
    // its gain would be infinite.
    if (!std::isfinite(figures_.gainDb)) Fail();
  }
  Destroy();
}

void LoudnessMeter::Destroy() {
  if (state_) {
    // The library takes a pointer to a typed pointer and nulls only this copy, so state_ is
    // cleared separately; a repeated call then does nothing.
    ebur128_state* meter = Meter(state_);
    ebur128_destroy(&meter);
  }
  state_ = nullptr;
}

// Deck::LoadTrack looks values up by these names. The gain may be infinite when normalisation is
// 0.
LoudnessResults LoudnessMeter::Results() const {
  return {
      {"ebur128normalization", settings_.normalize ? 1.0 : 0.0},
      {"ebur128downwardonly", settings_.downwardOnly ? 1.0 : 0.0},
      {"ebur128reference", settings_.referenceLufs},
      {"ebur128mode", static_cast<double>(settings_.modeMask)},
      {"ebur128momentary", figures_.momentaryMax},
      {"ebur128shortterm", figures_.shortTermMax},
      {"ebur128momentarywindow", static_cast<double>(kMomentaryWindowMs)},
      {"ebur128shorttermwindow", static_cast<double>(kShortTermWindowMs)},
      {"ebur128integrated", figures_.integrated},
      {"ebur128range", figures_.range},
      {"ebur128samplepeak", figures_.samplePeak},
      {"ebur128truepeak", figures_.truePeak},
      {"ebur128gain", figures_.gainDb},
  };
}

}  // namespace engine
