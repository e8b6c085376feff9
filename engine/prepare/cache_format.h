#pragma once
// The sample formats of a decoded cache file (the setting "antidote"): raw
// little-endian interleaved stereo, no header. The loader that writes a file
// and the source that reads it map the setting through the same function, so
// a hand-edited value outside 0..4 means 16-bit on both sides.
#include <cstdint>
#include <vector>

namespace engine {

enum CacheFormat : int {
  kCacheInt16 = 0,
  kCacheInt24 = 1,
  kCacheInt32 = 2,
  kCacheFloat32 = 3,
  kCacheFloat64 = 4,
};

// The setting's value as a format; anything outside 0..4 becomes kCacheInt16.
CacheFormat CacheFormatFromSetting(int value);
// The setting "antidote" (default 0), mapped.
CacheFormat ReadCacheFormatSetting();
int CacheBytesPerSample(CacheFormat format);  // 2, 3, 4, 4, 8
int CacheBitsPerSample(CacheFormat format);   // 16, 24, 32, 32, 64

// Appends count values in the format to out (which is cleared first).
// Integers round half up and clamp at full scale; NaN is written as 0.
void EncodeCacheSamples(const double* values, int count, CacheFormat format, std::vector<uint8_t>* out);
// Decodes the whole samples of length bytes (a trailing partial sample is
// ignored) into out, which must hold length / bytes-per-sample values.
// Returns the values written.
int DecodeCacheSamples(const uint8_t* bytes, int length, CacheFormat format, double* out);

}  // namespace engine
