/*
 * Gives tests a temporary settings folder, handed to the plug-in's code through a callback, and
 * finds the null ALSA devices by name. The callback reads one shared string, so only one
 * SettingsFolder should live at a time: destroying either of two would unset the folder for both.
 */
#include "wave_test_support.h"

#include <portaudio.h>

#include <cstring>

#include "wave/wave_module.h"

namespace wavetest {
namespace {

std::string currentFolder;
const char* CurrentFolder() { return currentFolder.c_str(); }

}  // namespace

SettingsFolder::SettingsFolder() : folder_(dir_.path() + "/") {
  currentFolder = folder_;
  SetWaveSettingsFolderFunc(&CurrentFolder);
}

SettingsFolder::~SettingsFolder() {
  SetWaveSettingsFolderFunc(nullptr);
  currentFolder.clear();
}

void SettingsFolder::Write(const char* key, int value) const {
  IniFile file(IniPath());
  file.WriteIniInt(key, value, kWaveSection);
}

std::string SettingsFolder::Read(const char* key) const {
  return IniFile(IniPath()).ReadString(kWaveSection, key, "");
}

NullDevices FindNullDevices() {
  NullDevices devices;
  // On failure the indexes all stay -1, which callers can test for.
  if (Pa_Initialize() != paNoError) return devices;
  const int alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
  for (int i = 0; i < Pa_GetDeviceCount(); ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (!info || info->hostApi != alsa) continue;
    if (std::strcmp(info->name, "nulldev") == 0) devices.nulldev = i;
    if (std::strcmp(info->name, "mic") == 0) devices.mic = i;
    if (std::strcmp(info->name, "speaker") == 0) devices.speaker = i;
    if (std::strcmp(info->name, "default") == 0) devices.defaultDevice = i;
  }
  // Balances the Pa_Initialize above, as PortAudio counts these calls in pairs.
  Pa_Terminate();
  return devices;
}

}  // namespace wavetest
