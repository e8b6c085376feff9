// The sample formats of the cache file, and the peaks of the peaks file.
#include "engine/cache_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/peaks_accumulator.h"

namespace {

using engine::CacheFormat;

std::vector<uint8_t> Encode(double x, CacheFormat format) {
  std::vector<uint8_t> bytes;
  engine::EncodeCacheSamples(&x, 1, format, &bytes);
  return bytes;
}

double Decode(const std::vector<uint8_t>& bytes, CacheFormat format) {
  double value = 99.0;
  EXPECT_EQ(engine::DecodeCacheSamples(bytes.data(), static_cast<int>(bytes.size()), format, &value), 1);
  return value;
}

TEST(CacheFormatTest, IntegersRoundHalfUpAndClampAtFullScale) {
  struct Case {
    double x;
    CacheFormat format;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {1.0, engine::kCacheInt16, {0xFF, 0x7F}},
      {-1.0, engine::kCacheInt16, {0x00, 0x80}},
      {0.5, engine::kCacheInt16, {0x00, 0x40}},
      {-0.00001, engine::kCacheInt16, {0x00, 0x00}},  // floor(-0.32768 + 0.5)
      {2.0, engine::kCacheInt16, {0xFF, 0x7F}},
      {NAN, engine::kCacheInt16, {0x00, 0x00}},
      {1.0, engine::kCacheInt24, {0xFF, 0xFF, 0x7F}},
      {-1.0, engine::kCacheInt24, {0x00, 0x00, 0x80}},
      {-3.0, engine::kCacheInt24, {0x00, 0x00, 0x80}},
      {1.0, engine::kCacheInt32, {0xFF, 0xFF, 0xFF, 0x7F}},
      {-1.0, engine::kCacheInt32, {0x00, 0x00, 0x00, 0x80}},
      {0.25, engine::kCacheInt32, {0x00, 0x00, 0x00, 0x20}},
      {1.0, engine::kCacheFloat32, {0x00, 0x00, 0x80, 0x3F}},
      {-2.0, engine::kCacheFloat64, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.x, c.format), c.bytes) << c.x << " format " << c.format;
}

TEST(CacheFormatTest, ValuesReadBackAsTheFormatScales) {
  EXPECT_EQ(Decode({0x00, 0x80}, engine::kCacheInt16), -1.0);
  EXPECT_EQ(Decode({0x00, 0x40}, engine::kCacheInt16), 0.5);
  EXPECT_EQ(Decode({0x00, 0x00, 0x80}, engine::kCacheInt24), -1.0);
  EXPECT_EQ(Decode({0xFF, 0xFF, 0x7F}, engine::kCacheInt24), 8388607.0 / 8388608.0);
  EXPECT_EQ(Decode({0x00, 0x00, 0x00, 0x80}, engine::kCacheInt32), -1.0);
  EXPECT_EQ(Decode(Encode(0.1, engine::kCacheFloat32), engine::kCacheFloat32), static_cast<double>(0.1f));
  EXPECT_EQ(Decode(Encode(0.1, engine::kCacheFloat64), engine::kCacheFloat64), 0.1);
  // A trailing partial sample is left out.
  double values[2] = {5.0, 5.0};
  const uint8_t bytes[] = {0x00, 0x40, 0x00};
  EXPECT_EQ(engine::DecodeCacheSamples(bytes, 3, engine::kCacheInt16, values), 1);
  EXPECT_EQ(values[1], 5.0);
}

TEST(CacheFormatTest, SettingOutsideTheFormatsMeansSixteenBits) {
  for (int setting : {-1, 5, 100}) {
    EXPECT_EQ(engine::CacheFormatFromSetting(setting), engine::kCacheInt16) << setting;
  }
  const int bits[] = {16, 24, 32, 32, 64};
  const int bytes[] = {2, 3, 4, 4, 8};
  for (int setting = 0; setting <= 4; ++setting) {
    const CacheFormat format = engine::CacheFormatFromSetting(setting);
    EXPECT_EQ(format, setting);
    EXPECT_EQ(engine::CacheBitsPerSample(format), bits[setting]);
    EXPECT_EQ(engine::CacheBytesPerSample(format), bytes[setting]);
  }
}

std::vector<float> PeaksOf(const std::vector<double>& interleaved, double rate) {
  engine::PeaksAccumulator peaks(2, rate, 400);
  std::vector<float> blocks;
  peaks.AddFrames(interleaved.data(), static_cast<int>(interleaved.size() / 2), &blocks);
  return blocks;
}

TEST(PeaksTest, BlocksTakeWholeFramesAndDropTheRest) {
  struct Case {
    double rate;
    int blockValues;
  } cases[] = {{44100.0, 220}, {48000.0, 240}, {88200.0, 441}};
  for (const Case& c : cases)
    EXPECT_EQ(engine::PeaksAccumulator(2, c.rate, 400).BlockValues(), c.blockValues);

  // 1000 frames at 44100 Hz: nine blocks of 110 frames; the last 10 frames
  // are not written.
  std::vector<double> square(2000);
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 2 / 7) % 2 ? 1.0 : -1.0;
  const std::vector<float> blocks = PeaksOf(square, 44100.0);
  ASSERT_EQ(blocks.size(), 18u);
  for (float value : blocks) EXPECT_EQ(value, 2.0f);

  // 88200 Hz: 441 values take 221 frames.
  EXPECT_EQ(PeaksOf(std::vector<double>(2 * 221, 0.5), 88200.0).size(), 2u);
  EXPECT_EQ(PeaksOf(std::vector<double>(2 * 220, 0.5), 88200.0).size(), 0u);
}

TEST(PeaksTest, ValuesAreTwiceTheMeanOfTheLimitedMagnitudes) {
  std::vector<double> values(2 * 120);
  for (int frame = 0; frame < 120; ++frame) {
    values[2 * frame] = frame % 2 ? 3.0 : 0.0;  // limited to 1: mean 0.5
    values[2 * frame + 1] = -0.25;
  }
  const std::vector<float> blocks = PeaksOf(values, 48000.0);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_FLOAT_EQ(blocks[0], 1.0f);
  EXPECT_FLOAT_EQ(blocks[1], 0.5f);
  EXPECT_EQ(PeaksOf(std::vector<double>(2 * 120, 0.0), 48000.0), (std::vector<float>{0.0f, 0.0f}));

  std::vector<uint8_t> bytes;
  engine::PeaksToBytes({2.0f}, &bytes);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x40}));
}

}  // namespace
