#pragma once
// Module-wide state of the plug-in. The entry sets it once on the main thread
// during start-up, before any object of the plug-in exists; afterwards it is
// only read.
#include <string>

#include "pluginhost/plugin_host.h"

void SetWaveModuleHandle(void* module);
void* WaveModuleHandle();
// The host's "GetClientSettingsPath" (the settings folder ending in "/").
void SetWaveSettingsFolderFunc(GetClientSettingsPathFunc settingsFolder);

// The settings folder followed by "bransomelle_wave.ini"; the file name alone
// when the host gives no folder text.
std::string WaveSettingsFilePath();

// Where the plug-in's diagnostic lines would go; it has no log, so they are
// dropped. Kept as the one place to attach one while debugging.
void DebugPrint(const char* line);
