#pragma once
// The low-pass stage in front of linear interpolation when the rate goes
// down: without it, everything between the new and the old Nyquist frequency
// folds back into the band as an alias. One Butterworth low-pass of order
// 8, run as four second-order sections over interleaved stereo doubles.
namespace gen {

class LowPassFilter {
 public:
  static constexpr int kSections = 4;

  // A filter that passes everything (before Configure).
  LowPassFilter();
  // Cut-off at cutoffHz for samples at rateHz; needs 0 < cutoffHz < rateHz / 2.
  // Clears the state.
  void Configure(double cutoffHz, double rateHz);
  void Clear();
  // Filters frames stereo frames from in to out (which may be the same).
  void Process(const double* in, int frames, double* out);

 private:
  struct Section {
    double b0, b1, b2, a1, a2;
  };
  Section sections_[kSections];
  // Per section and channel, the two state values of the transposed direct
  // form II.
  double state_[kSections][2][2];
  bool active_ = false;
};

}  // namespace gen
