#include "engine/prepare/cache_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/settings_access.h"

namespace engine {

namespace {

void PutLittleEndian(uint64_t value, int bytes, uint8_t* out) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// x scaled to a signed integer of the given full scale (at most 2^31),
// rounded half up and clamped (the negative full scale included); NaN gives
// 0. Clamping first keeps v + 0.5 inside 32 bits, where truncating and
// stepping down once is floor without a call into the maths library: the
// preparation converts every sample of a track through here.
int32_t ToInteger(double x, double fullScale) {
  double v = x * fullScale;
  if (std::isnan(v)) v = 0.0;
  v = std::min(std::max(v, -fullScale), fullScale - 1.0);
  const double w = v + 0.5;
  const auto truncated = static_cast<int32_t>(w);
  return truncated - (static_cast<double>(truncated) > w ? 1 : 0);
}

#if defined(__SSE2__)
// ToInteger for two values at a time, in the two low lanes, with the same
// steps and so the same results.
[[gnu::always_inline]] inline __m128i ToIntegers(const double* x, __m128d scale, __m128d low, __m128d high) {
  __m128d v = _mm_mul_pd(_mm_loadu_pd(x), scale);
  v = _mm_and_pd(v, _mm_cmpord_pd(v, v));
  v = _mm_min_pd(_mm_max_pd(v, low), high);
  const __m128d w = _mm_add_pd(v, _mm_set1_pd(0.5));
  const __m128i truncated = _mm_cvttpd_epi32(w);
  // All ones (-1) in the lanes where truncating went up.
  const __m128i above = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(truncated), w));
  return _mm_add_epi32(truncated, _mm_shuffle_epi32(above, _MM_SHUFFLE(3, 1, 2, 0)));
}

// Four results in the four lanes.
[[gnu::always_inline]] inline __m128i ToIntegers4(const double* x, __m128d scale, __m128d low, __m128d high) {
  return _mm_unpacklo_epi64(ToIntegers(x, scale, low, high), ToIntegers(x + 2, scale, low, high));
}
#endif

// One loop per format, so that the format is not looked at per sample; on
// x86 (always little-endian) the lanes are stored as they are.
template <int kBytes>
void EncodeIntegers(const double* values, int count, double fullScale, uint8_t* bytes) {
  int i = 0;
#if defined(__SSE2__)
  const __m128d scale = _mm_set1_pd(fullScale), low = _mm_set1_pd(-fullScale),
                high = _mm_set1_pd(fullScale - 1.0);
  if constexpr (kBytes == 2) {
    for (; i + 8 <= count; i += 8, bytes += 16) {
      const __m128i first = ToIntegers4(values + i, scale, low, high);
      const __m128i second = ToIntegers4(values + i + 4, scale, low, high);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_packs_epi32(first, second));
    }
  } else if constexpr (kBytes == 4) {
    for (; i + 4 <= count; i += 4, bytes += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), ToIntegers4(values + i, scale, low, high));
  } else {
    for (; i + 4 <= count; i += 4) {
      alignas(16) int32_t lanes[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), ToIntegers4(values + i, scale, low, high));
      for (int32_t lane : lanes) {
        PutLittleEndian(static_cast<uint32_t>(lane), kBytes, bytes);
        bytes += kBytes;
      }
    }
  }
#endif
  for (; i < count; ++i, bytes += kBytes)
    PutLittleEndian(static_cast<uint32_t>(ToInteger(values[i], fullScale)), kBytes, bytes);
}

void EncodeFloats(const double* values, int count, uint8_t* bytes) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4, bytes += 16) {
    const __m128 first = _mm_cvtpd_ps(_mm_loadu_pd(values + i));
    const __m128 second = _mm_cvtpd_ps(_mm_loadu_pd(values + i + 2));
    _mm_storeu_ps(reinterpret_cast<float*>(bytes), _mm_movelh_ps(first, second));
  }
#endif
  for (; i < count; ++i, bytes += 4) {
    const float f = static_cast<float>(values[i]);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutLittleEndian(bits, 4, bytes);
  }
}

void EncodeDoubles(const double* values, int count, uint8_t* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(bytes, values, static_cast<size_t>(count) * sizeof(double));
    return;
  }
  for (int i = 0; i < count; ++i, bytes += 8) {
    uint64_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    PutLittleEndian(bits, 8, bytes);
  }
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
  return static_cast<int64_t>(value ^ sign) - static_cast<int64_t>(sign);
}

}  // namespace

CacheFormat CacheFormatFromSetting(int value) {
  return value >= kCacheInt16 && value <= kCacheFloat64 ? static_cast<CacheFormat>(value) : kCacheInt16;
}

CacheFormat ReadCacheFormatSetting() { return CacheFormatFromSetting(ReadPreferenceInt("antidote", 0)); }

int CacheBytesPerSample(CacheFormat format) {
  static constexpr int kBytes[] = {2, 3, 4, 4, 8};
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
      return EncodeFloats(values, count, bytes);
    case kCacheFloat64:
      return EncodeDoubles(values, count, bytes);
  }
}

int DecodeCacheSamples(const uint8_t* bytes, int length, CacheFormat format, double* out) {
  const int size = CacheBytesPerSample(format);
  const int count = length > 0 ? length / size : 0;
  for (int i = 0; i < count; ++i, bytes += size) {
    const uint64_t raw = GetLittleEndian(bytes, size);
    switch (format) {
      case kCacheInt16:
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
