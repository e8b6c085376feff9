#pragma once
// The host functions the plug-in keeps. Set once by the entry, on the main
// thread before any other thread exists, and only read afterwards, so the
// objects made on several threads at once read them without a lock.
#include "pluginhost/plugin_host.h"

namespace gen {

struct HostFunctions {
  GetHardwareSampleRateFunc hardwareSampleRate = nullptr;
  GetResamplerSincFunc resamplerSinc = nullptr;
  GetDiskReadModeFunc diskReadMode = nullptr;
  GetDiskReadBufferSizeFunc diskReadBufferSize = nullptr;
  GetDiskReadBuffersFunc diskReadBuffers = nullptr;
};

void SetHostFunctions(const HostFunctions& functions);
const HostFunctions& Host();

// The current values; each call asks the host (which reads its settings file),
// so a changed setting applies to the next object. Defaults when a function
// is missing (only in tests that use the plug-in's pieces directly).
double HardwareSampleRate();
int ResamplerSinc();
int DiskReadMode();
int DiskReadBufferSize();
int DiskReadBuffers();

}  // namespace gen
