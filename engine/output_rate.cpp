/*
 * Stores and reads the hardware sample rate through the host functions, turning unusable values
 * into 0.0 in both directions.
 */
#include "engine/output_rate.h"

#include <cmath>

#include "pluginhost/host_functions.h"

namespace engine {

namespace {
double Sanitized(double hz) { return std::isfinite(hz) && hz > 0.0 ? hz : 0.0; }
}  // namespace

double ActiveSampleRate() { return Sanitized(pluginhost::GetHardwareSampleRate()); }

void PublishActiveSampleRate(double hz) { pluginhost::SetHardwareSampleRate(Sanitized(hz)); }

}  // namespace engine
