/*
 * Checks how double samples become 16, 24 and 32 bit integers: scale, clipping, rounding, byte
 * order and the number of bytes written. ConvertOne sends one sample through ConvertToPcm and
 * rebuilds the integer from the bytes, so one table of values can hold both the buffer conversion
 * and PcmSampleValue to the same result. The later tests look at the raw bytes instead, where 0xAB
 * filler shows which ones were left alone.
 */
#include "wave/pcm_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The integer that one converted sample holds, read back from its bytes.
int32_t ConvertOne(double sample, int bits) {
  unsigned char bytes[4] = {0xAB, 0xAB, 0xAB, 0xAB};
  const int written = ConvertToPcm(&sample, 1, bits, bytes);
  EXPECT_EQ(written, PcmBytesPerSample(bits));
  switch (bits) {
    case 16: {
      int16_t value;
      std::memcpy(&value, bytes, 2);
      return value;
    }
    case 24: {
      // Sign-extend the packed three bytes.
      const uint32_t raw = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
      // The left shift moves bit 23 into the sign bit and the right shift copies it back down:
      // 0xFFFFFF becomes 0xFFFFFF00, then -1.
      return static_cast<int32_t>(raw << 8) >> 8;
    }
    default: {
      int32_t value;
      std::memcpy(&value, bytes, 4);
      return value;
    }
  }
}

struct ValueCase {
  double sample;
  int bits;
  int32_t expected;
};

TEST(WaveConvertToPcm, ScalesClipsAndRoundsHalfUp) {
  // The divisors are powers of two, so the halves are exact and really test the rounding: -1.5
  // plus a half, rounded down, gives -1. 1.0 scales to 32768, one above the 16 bit maximum, and is
  // clipped, while -1.0 just fits. NaN has no order to clip by and must come out as 0.
  const ValueCase cases[] = {
      // Half up, not to nearest even, and not away from zero.
      {0.5 / 32768, 16, 1},
      {-0.5 / 32768, 16, 0},
      {1.5 / 32768, 16, 2},
      {-1.5 / 32768, 16, -1},
      {32766.6 / 32768, 16, 32767},
      {32766.4 / 32768, 16, 32766},
      {1.0, 16, 32767},
      {-1.0, 16, -32768},
      {1.5, 16, 32767},
      {-1.5, 16, -32768},
      {kInf, 16, 32767},
      {-kInf, 16, -32768},
      {0.0, 16, 0},
      {0.5 / 8388608, 24, 1},
      {-0.5 / 8388608, 24, 0},
      {1.0, 24, 8388607},
      {-1.0, 24, -8388608},
      {1.5, 24, 8388607},
      {-1.5, 24, -8388608},
      {0.5 / 2147483648.0, 32, 1},
      {-0.5 / 2147483648.0, 32, 0},
      {1.0, 32, 2147483647},
      {-1.0, 32, INT32_MIN},
      {1.5, 32, 2147483647},
      {-1.5, 32, INT32_MIN},
      {kNaN, 16, 0},
      {kNaN, 24, 0},
      {kNaN, 32, 0},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "sample " << c.sample << " at " << c.bits << " bits");
    EXPECT_EQ(PcmSampleValue(c.sample, c.bits), c.expected);
    EXPECT_EQ(ConvertOne(c.sample, c.bits), c.expected);
  }
}

TEST(WaveConvertToPcm, PacksTwentyFourBitsLowByteFirst) {
  struct Case {
    double sample;
    unsigned char bytes[3];
  } cases[] = {
      {-1.0 / 8388608, {0xFF, 0xFF, 0xFF}},  // the integer -1
      {1.0, {0xFF, 0xFF, 0x7F}},             // 8388607
      {-1.0, {0x00, 0x00, 0x80}},            // -8388608
      {0x123456 / 8388608.0, {0x56, 0x34, 0x12}},
  };
  for (const Case& c : cases) {
    unsigned char out[3];
    ASSERT_EQ(ConvertToPcm(&c.sample, 1, 24, out), 3);
    EXPECT_EQ(std::memcmp(out, c.bytes, 3), 0) << "sample " << c.sample;
  }
}

TEST(WaveConvertToPcm, WritesExactlyTheSamplesAskedFor) {
  const std::vector<double> samples = {0.25, -0.25, 0.5, -0.5, 1.0};
  for (int bits : {16, 24, 32}) {
    std::vector<unsigned char> out(64, 0xAB);
    const int bytes = ConvertToPcm(samples.data(), 5, bits, out.data());
    EXPECT_EQ(bytes, 5 * PcmBytesPerSample(bits));
    // At 32 bits the five samples take 20 bytes, so the other 44 must still hold the filler.
    for (size_t i = bytes; i < out.size(); ++i) ASSERT_EQ(out[i], 0xAB) << bits << " bits, byte " << i;
  }
}

TEST(WaveConvertToPcm, WidthWithoutDeviceFormatWritesNothing) {
  const double sample = 0.5;
  // 8 and 64 are whole numbers of bytes and are refused all the same.
  for (int bits : {0, 8, 20, 64}) {
    unsigned char out[8] = {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};
    EXPECT_EQ(ConvertToPcm(&sample, 1, bits, out), 0);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(PcmBytesPerSample(bits), 0);
  }
}

}  // namespace
