// The one export of bransomelle-gen: checks the host, keeps the host
// functions every object needs and registers "pcmsrc", "tagger" and "apic".
#include "factories.h"
#include "module_state.h"
#include "pluginhost/plugin_host.h"

namespace {
void* g_module = nullptr;  // kept for resources; this plug-in has none yet
}

extern "C" __attribute__((visibility("default"))) int bransomelle_plugin_entry(void* module,
                                                                               PluginHost* host) {
  g_module = module;
  // The null check comes first and the version is compared before either function pointer is used;
  // returning 0 here leaves the stored host functions untouched.
  if (!host || host->version != kPluginHostVersion || !host->GetFunc) return 0;

  gen::HostFunctions functions;
  functions.hardwareSampleRate =
      reinterpret_cast<GetHardwareSampleRateFunc>(host->GetFunc(HOST_FN_GET_HARDWARE_SAMPLE_RATE));
  functions.resamplerSinc = reinterpret_cast<GetResamplerSincFunc>(host->GetFunc(HOST_FN_GET_RESAMPLER_SINC));
  functions.diskReadMode = reinterpret_cast<GetDiskReadModeFunc>(host->GetFunc(HOST_FN_GET_DISK_READ_MODE));
  functions.diskReadBufferSize =
      reinterpret_cast<GetDiskReadBufferSizeFunc>(host->GetFunc(HOST_FN_GET_DISK_READ_BUFFER_SIZE));
  functions.diskReadBuffers =
      reinterpret_cast<GetDiskReadBuffersFunc>(host->GetFunc(HOST_FN_GET_DISK_READ_BUFFERS));
  // One missing function is enough to give up, with no host function stored and nothing
  // registered. After a successful entry the fallback values in module_state.cpp therefore do not
  // come into play.
  if (!functions.hardwareSampleRate || !functions.resamplerSinc || !functions.diskReadMode ||
      !functions.diskReadBufferSize || !functions.diskReadBuffers || !host->Register)
    return 0;
  // Has to precede the registrations, so that an object made through a factory finds the host
  // functions already in place.
  gen::SetHostFunctions(functions);

  host->Register("pcmsrc", &gen::kPcmSourceFactory);
  host->Register("tagger", &gen::kTaggerFactory);
  host->Register("apic", &gen::kAttachedPictureFactory);
  return 1;
}
