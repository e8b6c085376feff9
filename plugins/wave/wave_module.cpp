/*
 * Keeps the module handle and the settings folder callback in file-local variables, and asks the
 * callback for the folder anew each time a path is built.
 */
#include "wave/wave_module.h"

#include "wave/wave_settings.h"

namespace {

void* moduleHandle = nullptr;
GetClientSettingsPathFunc settingsFolderFunc = nullptr;

}  // namespace

void SetWaveModuleHandle(void* module) { moduleHandle = module; }
void* WaveModuleHandle() { return moduleHandle; }
void SetWaveSettingsFolderFunc(GetClientSettingsPathFunc settingsFolder) {
  settingsFolderFunc = settingsFolder;
}

std::string WaveSettingsFilePath() {
  const char* folder = settingsFolderFunc ? settingsFolderFunc() : nullptr;
  // Null becomes empty text, since a std::string must not be built from null.
  return std::string(folder ? folder : "") + kWaveSettingsFileName;
}

void DebugPrint(const char* line) { (void)line; }
