#pragma once
// The program-wide paths and the settings object, set once by main() during
// start-up (before any other thread starts) and read for the rest of the run.
#include <string>

class IniFile;

namespace program {

// The executable's folder, ending in "/" (home of plugins/, themes/ and the
// shipped text files).
const std::string& ProgramFolder();
// The settings folder, ending in "/" (home of bransomelle.ini and cache/).
const std::string& SettingsFolder();
const std::string& SettingsFilePath();
// The settings object; null before main() made it and after it freed it.
IniFile* Settings();
// The errno of the settings folder's problem that the start told the user
// about, or 0 when it told none.
int SettingsFolderErrorNamedAtStart();

void SetProgramFolder(const std::string& folder);
void SetSettingsFolder(const std::string& folder);
void SetSettingsFilePath(const std::string& path);
void SetSettings(IniFile* settings);
void SetSettingsFolderErrorNamedAtStart(int error);

}  // namespace program
