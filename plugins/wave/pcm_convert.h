#pragma once
// Conversion of the mix (doubles, nominally -1 to 1) to the device's integer
// PCM. Runs on the audio thread: no allocation, no locks, no system calls.
#include <cstdint>

// Bytes one sample takes on the device: 2, 3 (packed) or 4; 0 for a width
// that has no device format.
int PcmBytesPerSample(int bits);

// The integer one sample becomes at 16, 24 or 32 bits: scaled by 2^(bits-1),
// clipped to the width's range (the low bound tested first) and rounded half
// up. NaN gives 0. Any other width gives 0.
int32_t PcmSampleValue(double sample, int bits);

// Converts count doubles into out, little-endian: int16 values, 3-byte packed
// values (low, middle, high byte) or int32 values. Returns the bytes written;
// for any other width nothing is written and 0 comes back.
int ConvertToPcm(const double* in, int count, int bits, void* out);
