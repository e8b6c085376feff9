#include "wave/wave_out_open.h"

int OpenAtFallbackLatencies(const PaDeviceInfo& device, const std::function<int(double latency)>& open) {
  const double latencies[] = {device.defaultLowOutputLatency, device.defaultHighOutputLatency, 0.0};
  int result = paNoError;
  for (double latency : latencies) {
    result = open(latency);
    if (result == paNoError) break;
  }
  return result;
}
