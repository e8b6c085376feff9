/*
 * Publishes the host's functions to plug-ins as untyped pointers filed by name, and supplies the
 * values they answer. The integer settings ask the settings object at each call, while the sample
 * rate sits in an atomic that one setter writes. RegisterHostFunctions copies the settings pointer
 * itself into the registry, so the settings object must be set before it runs.
 */
#include "pluginhost/host_functions.h"

#include <atomic>

#include "platform/ini_file.h"
#include "pluginhost/lookups.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/program_state.h"
#include "pluginhost/registries.h"

namespace pluginhost {
namespace {

// Stops the build where the atomic would need a lock, so reading the rate never waits for another
// thread.
static_assert(std::atomic<double>::is_always_lock_free);
std::atomic<double> g_hardwareSampleRate{0.0};

// Without a settings object, which is the case before main() sets it and after it is freed, the
// default is the answer.
int ReadPreference(const char* key, int defaultValue) {
  IniFile* settings = program::Settings();
  return settings ? settings->ReadInt("preferences", key, defaultValue) : defaultValue;
}

template <typename F>
void* AsPointer(F function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace

// Zero, negative and NaN rates are all stored as 0.0, since the comparison is false for each of
// them.
void SetHardwareSampleRate(double hz) { g_hardwareSampleRate.store(hz > 0.0 ? hz : 0.0); }
double GetHardwareSampleRate() { return g_hardwareSampleRate.load(); }

int GetResamplerSinc() { return ReadPreference("resampler_sinc", 64); }
int GetDiskReadMode() { return ReadPreference("read_mode", 2); }
int GetDiskReadBufferSize() { return ReadPreference("read_buffer", 262144); }
int GetDiskReadBuffers() { return ReadPreference("read_buffers", 3); }

// The pointer refers to the stored folder text itself, so it holds only until that text is set
// again.
const char* GetClientSettingsPath() { return program::SettingsFolder().c_str(); }

void RegisterHostFunctions() {
  AddHostFunction(HOST_FN_GET_HARDWARE_SAMPLE_RATE, AsPointer(&GetHardwareSampleRate));
  AddHostFunction(HOST_FN_GET_CLIENT_SETTINGS_PATH, AsPointer(&GetClientSettingsPath));
  AddHostFunction(HOST_FN_GET_CREATE_FILE_TAGGER, AsPointer(&::GetCreateFileTagger));
  AddHostFunction(HOST_FN_GET_INI_FILE, program::Settings());
  AddHostFunction(HOST_FN_GET_RESAMPLER_SINC, AsPointer(&GetResamplerSinc));
  AddHostFunction(HOST_FN_GET_DISK_READ_MODE, AsPointer(&GetDiskReadMode));
  AddHostFunction(HOST_FN_GET_DISK_READ_BUFFER_SIZE, AsPointer(&GetDiskReadBufferSize));
  AddHostFunction(HOST_FN_GET_DISK_READ_BUFFERS, AsPointer(&GetDiskReadBuffers));
}

}  // namespace pluginhost
