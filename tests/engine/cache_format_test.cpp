// The sample formats of the cache file.
#include "engine/cache_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::CacheFormat;

// The vector starts empty and comes back whole, so comparing it with the expected bytes checks the
// length as well as the content.
std::vector<uint8_t> Encode(double x, CacheFormat format) {
  std::vector<uint8_t> bytes;
  engine::EncodeCacheSamples(&x, 1, format, &bytes);
  return bytes;
}

// The start value 99.0 is none of the results expected below, so a decoder that counts a sample
// but writes nothing still fails.
double Decode(const std::vector<uint8_t>& bytes, CacheFormat format) {
  double value = 99.0;
  EXPECT_EQ(engine::DecodeCacheSamples(bytes.data(), static_cast<int>(bytes.size()), format, &value), 1);
  return value;
}

TEST(CacheFormatTest, IntegersRoundHalfUpAndClampAtFullScale) {
  // Bytes are listed lowest first. In 16 bits, 0.5 * 32768 = 16384 = 0x4000, stored as 00 40. Full
  // scale is uneven: -1.0 gives -32768, which fits, while 1.0 gives 32768 and is clamped to 32767.
  // NaN becomes zero. The float formats are not clamped, so -2.0 is stored as it is.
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
  // Integers are divided by the negative full scale, here 8388608, so the largest positive value
  // reads back just below 1.0.
  EXPECT_EQ(Decode({0xFF, 0xFF, 0x7F}, engine::kCacheInt24), 8388607.0 / 8388608.0);
  EXPECT_EQ(Decode({0x00, 0x00, 0x00, 0x80}, engine::kCacheInt32), -1.0);
  EXPECT_EQ(Decode(Encode(0.1, engine::kCacheFloat32), engine::kCacheFloat32), static_cast<double>(0.1f));
  EXPECT_EQ(Decode(Encode(0.1, engine::kCacheFloat64), engine::kCacheFloat64), 0.1);
  // A trailing partial sample is left out.
  double values[2] = {5.0, 5.0};
  // Three bytes hold one 16-bit sample and half of another. The second value must keep its 5.0.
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
  // A valid setting is the format's own enum value. Settings 2 and 3 are both 32 bits wide, so the
  // width alone does not tell them apart.
  for (int setting = 0; setting <= 4; ++setting) {
    const CacheFormat format = engine::CacheFormatFromSetting(setting);
    EXPECT_EQ(format, setting);
    EXPECT_EQ(engine::CacheBitsPerSample(format), bits[setting]);
    EXPECT_EQ(engine::CacheBytesPerSample(format), bytes[setting]);
  }
}

}  // namespace
