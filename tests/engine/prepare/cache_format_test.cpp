// The sample formats of the cache file.
#include "engine/prepare/cache_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using engine::CacheFormat;

// Encodes exactly one value, so the result can be compared whole with the expected bytes of one
// sample.
std::vector<uint8_t> Encode(double x, CacheFormat format) {
  std::vector<uint8_t> bytes;
  engine::EncodeCacheSamples(&x, 1, format, &bytes);
  return bytes;
}

// The bytes must make up exactly one sample, since a returned count of 1 is expected. The start
// value 99.0 is one that no expectation here uses, so a decoder that writes nothing shows up.
double Decode(const std::vector<uint8_t>& bytes, CacheFormat format) {
  double value = 99.0;
  EXPECT_EQ(engine::DecodeCacheSamples(bytes.data(), static_cast<int>(bytes.size()), format, &value), 1);
  return value;
}

// Expected bytes stand low byte first. For 16 bits, 1.0 scales to 32768, one above the largest
// value, and is clamped to 32767 (FF 7F), while -1.0 fits exactly as -32768 (00 80). NaN becomes 0
// in the integer format. The float formats are not clamped, so -2.0 is kept.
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

// The table's rule, written out plainly for one value.
std::vector<uint8_t> ByDefinition(double x, CacheFormat format) {
  const int size = engine::CacheBytesPerSample(format);
  uint64_t bits = 0;
  if (format == engine::kCacheFloat32) {
    const float f = static_cast<float>(x);
    uint32_t word;
    std::memcpy(&word, &f, sizeof word);
    bits = word;
  } else if (format == engine::kCacheFloat64) {
    std::memcpy(&bits, &x, sizeof bits);
  } else {
    // One step past the largest positive integer: 32768 for 16 bits, 8388608 for 24.
    const double fullScale = std::ldexp(1.0, engine::CacheBitsPerSample(format) - 1);
    const double v = x * fullScale;
    int64_t n = 0;
    // NaN has to be caught first: it fails both range comparisons and would reach the integer
    // cast, which is undefined for it. The clamps likewise keep infinities and 1e300 away from
    // that cast. In between, halves go up: 1.5 gives 2, -1.5 gives -1.
    if (std::isnan(v))
      n = 0;
    else if (v <= -fullScale)
      n = static_cast<int64_t>(-fullScale);
    else if (v >= fullScale - 1.0)
      n = static_cast<int64_t>(fullScale - 1.0);
    else
      n = static_cast<int64_t>(std::floor(v + 0.5));
    // The conversion keeps the two's complement pattern, so -32768 ends in 8000 hex and its low
    // two bytes come out as 00 80.
    bits = static_cast<uint64_t>(n);
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // Low byte first whatever the machine's own order; the sign bits above the sample size are
  // dropped.
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  return bytes;
}

// Blocks are converted several values at a time: every value, in every place
// of such a group and in the tail, must come out as the rule says.
TEST(CacheFormatTest, BlocksFollowTheRuleForEveryValue) {
  std::vector<double> tricky = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                2.0,
                                -3.0,
                                NAN,
                                INFINITY,
                                -INFINITY,
                                1e300,
                                -1e300,
                                std::nextafter(1.0, 0.0),
                                std::nextafter(-1.0, 0.0),
                                4.9e-324,
                                -4.9e-324,
                                0.49999999999999994,
                                -0.49999999999999994};
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937 random(11);
  // Reaches past full scale on both sides, so random values meet the clamps too.
  std::uniform_real_distribution<double> anywhere(-1.2, 1.2);
  for (int bits : {16, 24, 32}) {
    // The size of one integer step, 1/32768 for 16 bits. Being a power of two, it makes the
    // half-way products below exact.
    const double step = std::ldexp(1.0, 1 - bits);
    for (double steps : {0.5, -0.5, 1.5, -1.5, 32767.5, -32767.5, 8388606.5, -8388607.5}) {
      const double half = steps * step;  // exactly half-way between two steps
      // The neighbours on each side of the half catch a conversion that rounds in the wrong
      // direction by the smallest possible difference.
      tricky.insert(tricky.end(), {half, std::nextafter(half, 2.0), std::nextafter(half, -2.0)});
    }
  }
  std::vector<double> values;
  for (int offset = 0; offset < 8; ++offset) {
    for (double x : tricky) values.push_back(x);
    values.push_back(anywhere(random));
  }
  for (int i = 0; i < 1000; ++i) values.push_back(anywhere(random));
  for (CacheFormat format : {engine::kCacheInt16, engine::kCacheInt24, engine::kCacheInt32,
                             engine::kCacheFloat32, engine::kCacheFloat64}) {
    std::vector<uint8_t> bytes;
    engine::EncodeCacheSamples(values.data(), static_cast<int>(values.size()), format, &bytes);
    const size_t size = static_cast<size_t>(engine::CacheBytesPerSample(format));
    // Must hold before the loop, which would otherwise slice past the end of bytes.
    ASSERT_EQ(bytes.size(), values.size() * size);
    for (size_t i = 0; i < values.size(); ++i) {
      const std::vector<uint8_t> one(bytes.begin() + i * size, bytes.begin() + (i + 1) * size);
      // Comparing bytes rather than numbers lets NaN match itself and tells -0.0 from 0.0 in the
      // float formats.
      ASSERT_EQ(one, ByDefinition(values[i], format))
          << "value " << values[i] << " at " << i << ", format " << format;
    }
  }
}

// Integers are divided by the full scale, a power of two, so exact equality is right: 0x4000 is
// 16384 / 32768 = 0.5.
TEST(CacheFormatTest, ValuesReadBackAsTheFormatScales) {
  EXPECT_EQ(Decode({0x00, 0x80}, engine::kCacheInt16), -1.0);
  EXPECT_EQ(Decode({0x00, 0x40}, engine::kCacheInt16), 0.5);
  EXPECT_EQ(Decode({0x00, 0x00, 0x80}, engine::kCacheInt24), -1.0);
  EXPECT_EQ(Decode({0xFF, 0xFF, 0x7F}, engine::kCacheInt24), 8388607.0 / 8388608.0);
  EXPECT_EQ(Decode({0x00, 0x00, 0x00, 0x80}, engine::kCacheInt32), -1.0);
  // 0.1 loses precision as a float, so the expected value takes the same narrowing.
  EXPECT_EQ(Decode(Encode(0.1, engine::kCacheFloat32), engine::kCacheFloat32), static_cast<double>(0.1f));
  EXPECT_EQ(Decode(Encode(0.1, engine::kCacheFloat64), engine::kCacheFloat64), 0.1);
  // A trailing partial sample is left out.
  double values[2] = {5.0, 5.0};
  const uint8_t bytes[] = {0x00, 0x40, 0x00};
  EXPECT_EQ(engine::DecodeCacheSamples(bytes, 3, engine::kCacheInt16, values), 1);
  // The slot after the last whole sample must stay untouched.
  EXPECT_EQ(values[1], 5.0);
}

TEST(CacheFormatTest, SettingOutsideTheFormatsMeansSixteenBits) {
  for (int setting : {-1, 5, 100}) {
    EXPECT_EQ(engine::CacheFormatFromSetting(setting), engine::kCacheInt16) << setting;
  }
  // Both tables are indexed by the setting. Settings 2 and 3 share their sizes, so only the format
  // itself tells 32-bit integers from floats.
  const int bits[] = {16, 24, 32, 32, 64};
  const int bytes[] = {2, 3, 4, 4, 8};
  for (int setting = 0; setting <= 4; ++setting) {
    const CacheFormat format = engine::CacheFormatFromSetting(setting);
    // The enumerators' numeric values must equal the settings.
    EXPECT_EQ(format, setting);
    EXPECT_EQ(engine::CacheBitsPerSample(format), bits[setting]);
    EXPECT_EQ(engine::CacheBytesPerSample(format), bytes[setting]);
  }
}

}  // namespace
