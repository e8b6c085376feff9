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

// Fed with the decoded 16-bit frames themselves, the sinc filter gives the
// very doubles that converting each frame to doubles first gives: the
// library's conversion on its way in is exact for 16-bit samples.
TEST(GenRateConverter, DecodedFramesResampleAsTheirDoubles) {
  constexpr int kFrameSamples = 4096;
  const std::vector<double> tones = SixteenBitTones(44100);
  const SampleBuffer viaDoubles = Resample(tones, 44100, 48000, true);

  RateConverter converter;
  SampleBuffer out;
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  ASSERT_TRUE(converter.ConfigureForFrames(44100, 48000, ChooseResampler(64), stereo, AV_SAMPLE_FMT_S16P,
                                           true, &out));
  AVFrame* frame = av_frame_alloc();
  const size_t total = tones.size() / 2;
  for (size_t start = 0; start < total; start += kFrameSamples) {
    frame->nb_samples = static_cast<int>(std::min<size_t>(kFrameSamples, total - start));
    frame->format = AV_SAMPLE_FMT_S16P;
    frame->sample_rate = 44100;
    ASSERT_EQ(av_channel_layout_copy(&frame->ch_layout, &stereo), 0);
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    for (int c = 0; c < 2; ++c) {
      auto* plane = reinterpret_cast<int16_t*>(frame->extended_data[c]);
      for (int i = 0; i < frame->nb_samples; ++i)
        plane[i] = static_cast<int16_t>(std::lrint(tones[2 * (start + i) + c] * 32768.0));
    }
    converter.ProcessFrame(frame, &out);
    av_frame_unref(frame);
  }
  av_frame_free(&frame);
  converter.Drain(&out);
  EXPECT_TRUE(out == viaDoubles);
}

}  // namespace
}  // namespace gen
