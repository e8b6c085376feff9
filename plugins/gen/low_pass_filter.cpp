#include "low_pass_filter.h"

#include <cmath>
#include <numbers>

namespace gen {

LowPassFilter::LowPassFilter() { Clear(); }

void LowPassFilter::Configure(double cutoffHz, double rateHz) {
  // The bilinear transform of the analogue Butterworth prototype, its cut-off
  // pre-warped so that the digital filter is 3 dB down at cutoffHz. Section
  // k carries the pole pair at angle (2k + 1) pi / (2 x order).
  constexpr int kOrder = 2 * kSections;
  const double k = std::tan(std::numbers::pi * cutoffHz / rateHz);
  for (int s = 0; s < kSections; ++s) {
    const double q = 1.0 / (2.0 * std::cos(std::numbers::pi * (2 * s + 1) / (2.0 * kOrder)));
    const double norm = 1.0 / (1.0 + k / q + k * k);
    Section& section = sections_[s];
    section.b0 = k * k * norm;
    section.b1 = 2.0 * section.b0;
    section.b2 = section.b0;
    section.a1 = 2.0 * (k * k - 1.0) * norm;
    section.a2 = (1.0 - k / q + k * k) * norm;
  }
  active_ = true;
  Clear();
}

void LowPassFilter::Clear() {
  for (auto& section : state_)
    for (auto& channel : section) channel[0] = channel[1] = 0.0;
}

void LowPassFilter::Process(const double* in, int frames, double* out) {
  if (!active_) {
    if (out != in)
      for (int i = 0; i < frames * 2; ++i) out[i] = in[i];
    return;
  }
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      double x = in[2 * i + c];
      for (int s = 0; s < kSections; ++s) {
        const Section& f = sections_[s];
        double* z = state_[s][c];
        const double y = f.b0 * x + z[0];
        z[0] = f.b1 * x - f.a1 * y + z[1];
        z[1] = f.b2 * x - f.a2 * y;
        x = y;
      }
      out[2 * i + c] = x;
    }
  }
}

}  // namespace gen
