// The plug-in's one export: checks the host, keeps what it needs from it and
// registers the three "WaveOut" items.
#include <new>

#include "pluginhost/plugin_host.h"
#include "wave/wave_module.h"
#include "wave/wave_out_device.h"
#include "wave/wave_out_properties.h"
#include "wave/wave_out_streamer.h"

namespace {

AudioStreamer* CreateWaveOutStreamer() { return new (std::nothrow) WaveOutStreamer(); }
AudioDevice* CreateWaveOutDevice() { return new (std::nothrow) WaveOutDevice(); }
AudioProperties* CreateWaveOutProperties() { return new (std::nothrow) WaveOutProperties(); }

// Item records live in static data for as long as the module is loaded.
const AudioStreamerFactory kWaveOutStreamerItem = {CreateWaveOutStreamer};
const AudioDeviceFactory kWaveOutDeviceItem = {CreateWaveOutDevice};
const AudioPropertiesFactory kWaveOutPropertiesItem = {CreateWaveOutProperties};

}  // namespace

extern "C" __attribute__((visibility("default"))) int bransomelle_plugin_entry(void* module,
                                                                               PluginHost* host) {
  SetWaveModuleHandle(module);
  if (!host || host->version != kPluginHostVersion || !host->GetFunc) return 0;
  const auto settingsFolder =
      reinterpret_cast<GetClientSettingsPathFunc>(host->GetFunc(HOST_FN_GET_CLIENT_SETTINGS_PATH));
  // Required by the contract although this plug-in never asks for the rate.
  const auto hardwareRate =
      reinterpret_cast<GetHardwareSampleRateFunc>(host->GetFunc(HOST_FN_GET_HARDWARE_SAMPLE_RATE));
  if (!settingsFolder || !hardwareRate || !host->Register) return 0;
  SetWaveSettingsFolderFunc(settingsFolder);
  host->Register("audio_streamer:WaveOut", &kWaveOutStreamerItem);
  host->Register("audio_device:WaveOut", &kWaveOutDeviceItem);
  host->Register("audio_properties:WaveOut", &kWaveOutPropertiesItem);
  return 1;
}
