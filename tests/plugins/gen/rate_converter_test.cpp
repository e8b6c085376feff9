// The resampler reached directly: the float path against the double path.
#include "rate_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace gen {
namespace {

// One second of a two-tone signal on the 16-bit grid, as a 16-bit file
// decodes, in stereo.
std::vector<double> SixteenBitTones(int rate) {
  std::vector<double> values(static_cast<size_t>(rate) * 2);
  for (int i = 0; i < rate; ++i) {
    const double t = static_cast<double>(i) / rate;
    values[2 * i] = std::round(32768.0 * (0.6 * std::sin(2 * M_PI * 440.0 * t) +
                                          0.3 * std::sin(2 * M_PI * 15000.0 * t))) /
                    32768.0;
    values[2 * i + 1] = std::round(32768.0 * 0.9 * std::sin(2 * M_PI * 1234.5 * t)) / 32768.0;
  }
  return values;
}

SampleBuffer Resample(const std::vector<double>& in, int inRate, int outRate, bool inputFitsFloat) {
  RateConverter converter;
  SampleBuffer out;
  EXPECT_TRUE(converter.Configure(inRate, outRate, ChooseResampler(64), inputFitsFloat, &out));
  // In the decoder's pieces: one FLAC frame of 4096 samples at a time.
  for (size_t frame = 0; frame < in.size() / 2; frame += 4096) {
    const int frames = static_cast<int>(std::min<size_t>(4096, in.size() / 2 - frame));
    converter.Process(in.data() + 2 * frame, frames, &out);
  }
  converter.Drain(&out);
  return out;
}

// 16-bit material resampled in float comes out within a small share of a
// 16-bit step of the double path, so a cache file of up to 16 bits holds
// what the double path would have given, barring a rare rounding tie.
TEST(GenRateConverter, FloatPathKeepsSixteenBitMaterialAsTheDoublePath) {
  struct Case {
    int in, out;
  } cases[] = {{44100, 48000}, {48000, 44100}, {96000, 44100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out);
    const std::vector<double> in = SixteenBitTones(c.in);
    const SampleBuffer inFloat = Resample(in, c.in, c.out, true);
    const SampleBuffer inDouble = Resample(in, c.in, c.out, false);
    ASSERT_EQ(inFloat.size(), inDouble.size());
    ASSERT_NEAR(inFloat.size() / 2.0, c.out, 4.0);
    double largest = 0.0;
    for (size_t i = 0; i < inFloat.size(); ++i)
      largest = std::max(largest, std::fabs(inFloat[i] - inDouble[i]));
    EXPECT_LT(largest * 32768.0, 0.05);
  }
}

}  // namespace
}  // namespace gen
