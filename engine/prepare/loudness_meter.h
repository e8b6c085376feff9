#pragma once
// The EBU R128 measurement of one load job, over libebur128, and the
// normalisation gain derived from it.
#include <string>

#include "engine/loudness_results.h"

namespace engine {

// The loudness settings of a job, as MediaLoader::Load reads them.
struct LoudnessSettings {
  bool normalize = false;
  bool downwardOnly = true;
  double referenceLufs = -23.0;
  int modeMask = 7;
};

// "ebur128_normalization" (0), "ebur128_downward_only" (1), "ebur128_reference"
// (0: -23 LUFS; 1 -18, 2 -16, 3 -14, 4 -11) and "ebur128_mode" (2: flags 7;
// 0..5 give 1, 3, 7, 15, 31, 63; other values 7).
LoudnessSettings ReadLoudnessSettings();
double ReferenceLufsFor(int setting);
int ModeMaskFor(int setting);

// Figures of a job; minus infinity until measured.
struct LoudnessFigures {
  double momentaryMax;
  double shortTermMax;
  double integrated;
  double range;
  double samplePeak;
  double truePeak;
  double gainDb;
  LoudnessFigures();
};

class LoudnessMeter {
 public:
  static constexpr int kMomentaryWindowMs = 400;
  static constexpr int kShortTermWindowMs = 3000;

  LoudnessMeter() = default;
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  // A new job: figures to minus infinity, counters to 0, no meter.
  void Reset(const LoudnessSettings& settings);
  // Makes the meter when normalisation is on; a refusal (a channel count or
  // rate the library does not take) turns normalisation off.
  void Start(int channels, double rate);
  // Measures one block of interleaved frames; takes readings when their window
  // has passed. A failed reading turns normalisation off.
  void AddFrames(const double* values, int frames);
  // Derives the gain: from the integrated loudness when the mode measures it,
  // else the highest short-term, else the highest momentary reading. A gain
  // that is not finite (silence, a track shorter than one window) turns
  // normalisation off. Frees the meter.
  void Finish();
  // Frees the meter.
  void Destroy();

  bool normalizing() const { return settings_.normalize; }
  const LoudnessSettings& settings() const { return settings_; }
  const LoudnessFigures& figures() const { return figures_; }
  // The table handed to the deck.
  LoudnessResults Results() const;

 private:
  void TakeReadings();
  void Fail() { settings_.normalize = false; }

  LoudnessSettings settings_;
  LoudnessFigures figures_;
  // The library's state (an ebur128_state*), kept opaque so that users of
  // this header need not see the library.
  void* state_ = nullptr;
  int channels_ = 0;
  double rate_ = 0.0;
  int momentaryElapsedMs_ = 0;
  int shortTermElapsedMs_ = 0;
};

}  // namespace engine
