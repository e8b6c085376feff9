/*
 * Turns doubles into device integers one sample at a time. ConvertToPcm and PcmSampleValue go
 * through the same per-width helpers, so a sample gets the same value from either, and no state is
 * kept between calls.
 */
#include "wave/pcm_convert.h"

#include <bit>
#include <cmath>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the device formats are little-endian and are copied as they lie in memory");

namespace {

int32_t Quantize(double sample, double scale, double lowest, double highest) {
  const double v = sample * scale;
  if (v <= lowest) return static_cast<int32_t>(lowest);
  // Clipping comes before the cast because converting a double outside int32_t's range is
  // undefined. At 16 bits, 1.0 scales to 32768 and comes out as 32767.
  if (v >= highest) return static_cast<int32_t>(highest);
  // Both comparisons are false for NaN, and converting NaN to an integer is
  // undefined; the device gets silence for it instead.
  if (std::isnan(v)) return 0;
  // Halves go upward on both sides of zero: 2.5 gives 3, -2.5 gives -2.
  return static_cast<int32_t>(std::floor(v + 0.5));
}

int32_t Pcm16(double sample) { return Quantize(sample, 32768.0, -32768.0, 32767.0); }
int32_t Pcm24(double sample) { return Quantize(sample, 8388608.0, -8388608.0, 8388607.0); }
int32_t Pcm32(double sample) { return Quantize(sample, 2147483648.0, -2147483648.0, 2147483647.0); }

}  // namespace

int PcmBytesPerSample(int bits) {
  switch (bits) {
    case 16:
      return 2;
    case 24:
      return 3;
    case 32:
      return 4;
    default:
      return 0;
  }
}

int32_t PcmSampleValue(double sample, int bits) {
  switch (bits) {
    case 16:
      return Pcm16(sample);
    case 24:
      return Pcm24(sample);
    case 32:
      return Pcm32(sample);
    default:
      return 0;
  }
}

int ConvertToPcm(const double* in, int count, int bits, void* out) {
  if (count <= 0) return 0;
  unsigned char* bytes = static_cast<unsigned char*>(out);
  switch (bits) {
    case 16:
      for (int i = 0; i < count; ++i) {
        const int16_t value = static_cast<int16_t>(Pcm16(in[i]));
        // Copying bytes asks no alignment of out.
        std::memcpy(bytes + 2 * i, &value, 2);
      }
      return 2 * count;
    case 24:
      for (int i = 0; i < count; ++i) {
        // Unsigned, so that the shifts take plain bits: -1 is written as FF FF FF, and the dropped
        // top byte held only copies of the sign.
        const uint32_t value = static_cast<uint32_t>(Pcm24(in[i]));
        bytes[3 * i] = static_cast<unsigned char>(value);
        bytes[3 * i + 1] = static_cast<unsigned char>(value >> 8);
        bytes[3 * i + 2] = static_cast<unsigned char>(value >> 16);
      }
      return 3 * count;
    case 32:
      for (int i = 0; i < count; ++i) {
        const int32_t value = Pcm32(in[i]);
        std::memcpy(bytes + 4 * i, &value, 4);
      }
      return 4 * count;
    default:
      return 0;
  }
}
