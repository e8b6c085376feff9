#pragma once
// The fader mapping: a position from 0 to 1000 and a level in decibels, each
// halving of the position being 10 dB. Both directions truncate, so a position
// may come back one thousandth lower (200 -> -23.22 dB -> 199).
#include <cstdint>

namespace engine {

constexpr double kSilenceDb = -150.0;
constexpr int32_t kFaderMaxPosition = 1000;

// -150 for positions up to 2^-25 of full scale, else 10 x log2(p / 1000).
double FaderToVolumeDb(int32_t position);
// 2^(dB / 10), limited to 0 .. 1, times 1000 truncated toward zero.
int32_t VolumeDbToFader(double volumeDb);
// The linear gain of a level: 10^(dB / 20).
double DbToGain(double volumeDb);

}  // namespace engine
