#include "wave/wave_out_open.h"

int OpenAtFallbackLatencies(const PaDeviceInfo& device, OutputDeviceKind kind,
                            const std::function<int(double latency)>& open) {
  const double low = device.defaultLowOutputLatency;
  const double high = device.defaultHighOutputLatency;
  const double forDevice[] = {low, high, 0.0};
  const double forServer[] = {high, low, 0.0};
  int result = paNoError;
  for (double latency : kind == OutputDeviceKind::kSoundServer ? forServer : forDevice) {
    result = open(latency);
    if (result == paNoError) break;
  }
  return result;
}
