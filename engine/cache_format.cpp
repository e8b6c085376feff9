/*
 * Converts blocks of double samples to the bytes of a cache file and back, in one of five formats:
 * integers of 16, 24 or 32 bits and floats of 32 or 64. Encoding scales, rounds and clamps for the
 * integer formats and copies the bit pattern for the floats; decoding reverses this. Bytes are
 * placed by shifts, least significant first, so the layout does not depend on the machine's byte
 * order. No state is kept between calls.
 */
#include "engine/cache_format.h"

#include <cmath>
#include <cstring>

#include "engine/settings_access.h"

namespace engine {

namespace {

void PutLittleEndian(uint64_t value, int bytes, uint8_t* out) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// floor(w) for |w| < 2^62, without a call into the maths library: the
// preparation converts every sample of a track through here.
int64_t Floor(double w) {
  const int64_t truncated = static_cast<int64_t>(w);
  // The cast truncates toward zero, so a negative fraction lands one too high: -2.5 gives -2,
  // which is above -2.5, hence -3.
  return truncated - (static_cast<double>(truncated) > w ? 1 : 0);
}

// x scaled to a signed integer of the given full scale, rounded half up and
// clamped (the negative full scale included).
int64_t ToInteger(double x, double fullScale) {
  const double v = x * fullScale;
  // NaN passes both clamps below, and converting it to an integer is undefined.
  if (std::isnan(v)) return 0;
  if (v <= -fullScale) return static_cast<int64_t>(-fullScale);
  // The positive side ends one step short of full scale: at 16 bits, 1.0 scales to 32768 and is
  // stored as 32767.
  if (v >= fullScale - 1.0) return static_cast<int64_t>(fullScale - 1.0);
  return Floor(v + 0.5);
}

// One loop per format, so that the format is not looked at per sample.
template <int kBytes>
void EncodeIntegers(const double* values, int count, double fullScale, uint8_t* bytes) {
  for (int i = 0; i < count; ++i, bytes += kBytes)
    PutLittleEndian(static_cast<uint64_t>(ToInteger(values[i], fullScale)), kBytes, bytes);
}

uint64_t GetLittleEndian(const uint8_t* in, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  return value;
}

// The low bits of value as a signed number of that width.
int64_t SignExtend(uint64_t value, int bits) {
  const uint64_t sign = uint64_t{1} << (bits - 1);
  value &= (sign << 1) - 1;
  // Flipping the sign bit and subtracting its weight restores the sign: for 16 bits, 0xFFFE
  // becomes 0x7FFE, and 32766 - 32768 = -2.
  return static_cast<int64_t>(value ^ sign) - static_cast<int64_t>(sign);
}

}  // namespace

CacheFormat CacheFormatFromSetting(int value) {
  return value >= kCacheInt16 && value <= kCacheFloat64 ? static_cast<CacheFormat>(value) : kCacheInt16;
}

CacheFormat ReadCacheFormatSetting() { return CacheFormatFromSetting(ReadPreferenceInt("antidote", 0)); }

int CacheBytesPerSample(CacheFormat format) {
  static constexpr int kBytes[] = {2, 3, 4, 4, 8};
  // The table follows the order of the enum's values; the range check keeps the index inside it.
  return kBytes[CacheFormatFromSetting(format)];
}

int CacheBitsPerSample(CacheFormat format) {
  static constexpr int kBits[] = {16, 24, 32, 32, 64};
  return kBits[CacheFormatFromSetting(format)];
}

void EncodeCacheSamples(const double* values, int count, CacheFormat format, std::vector<uint8_t>* out) {
  const int size = CacheBytesPerSample(format);
  out->resize(count > 0 ? static_cast<size_t>(count) * size : 0);
  if (count <= 0) return;
  uint8_t* bytes = out->data();
  switch (format) {
    case kCacheInt16:
      return EncodeIntegers<2>(values, count, 32768.0, bytes);
    case kCacheInt24:
      return EncodeIntegers<3>(values, count, 8388608.0, bytes);
    case kCacheInt32:
      return EncodeIntegers<4>(values, count, 2147483648.0, bytes);
    case kCacheFloat32:
      // Floats are neither scaled nor clamped, so samples beyond full scale survive.
      for (int i = 0; i < count; ++i, bytes += 4) {
        const float f = static_cast<float>(values[i]);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        PutLittleEndian(bits, 4, bytes);
      }
      return;
    case kCacheFloat64:
      for (int i = 0; i < count; ++i, bytes += 8) {
        uint64_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        PutLittleEndian(bits, 8, bytes);
      }
      return;
  }
}

int DecodeCacheSamples(const uint8_t* bytes, int length, CacheFormat format, double* out) {
  const int size = CacheBytesPerSample(format);
  // An incomplete sample at the end is ignored: 7 bytes of 24-bit data give 2 samples. The caller
  // provides room for that many doubles.
  const int count = length > 0 ? length / size : 0;
  for (int i = 0; i < count; ++i, bytes += size) {
    const uint64_t raw = GetLittleEndian(bytes, size);
    switch (format) {
      case kCacheInt16:
        // Undoes the encoder's factor of 32768: 16384 becomes 0.5.
        out[i] = static_cast<double>(SignExtend(raw, 16)) * 0x1p-15;
        break;
      case kCacheInt24:
        out[i] = static_cast<double>(SignExtend(raw, 24)) * 0x1p-23;
        break;
      case kCacheInt32:
        out[i] = static_cast<double>(SignExtend(raw, 32)) * 0x1p-31;
        break;
      case kCacheFloat32: {
        const uint32_t bits = static_cast<uint32_t>(raw);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        out[i] = f;
        break;
      }
      case kCacheFloat64: {
        double d;
        std::memcpy(&d, &raw, sizeof d);
        out[i] = d;
        break;
      }
    }
  }
  return count;
}

}  // namespace engine
