#include "engine/fader.h"

#include <cfloat>
#include <cmath>

#include "engine/tolerance.h"

namespace engine {

double FaderToVolumeDb(int32_t position) {
  const double fraction = position / 1000.0;
  const double floor = std::ldexp(1.0, -25);
  if (!IsGreater(fraction, floor)) return kSilenceDb;
  return 10.0 * std::log(fraction) / std::log(2.0);
}

int32_t VolumeDbToFader(double volumeDb) {
  double amplitude = std::pow(2.0, volumeDb / 10.0);
  if (IsGreater(amplitude, 1.0)) amplitude = 1.0;
  // NaN (from a NaN level) fails every comparison; it must not reach the cast.
  if (!(amplitude >= 0.0)) amplitude = 0.0;
  return static_cast<int32_t>(amplitude * 1000.0);
}

double DbToGain(double volumeDb) { return std::exp(volumeDb * std::log(10.0) / 20.0); }

}  // namespace engine
