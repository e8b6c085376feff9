/*
 * Holds the program's paths, the settings pointer and one error number as process-wide state
 * behind plain getters and setters. Nothing here locks, so the setters belong before other threads
 * start reading.
 */
#include "pluginhost/program_state.h"

namespace program {
namespace {
// The text is built on first use, so it is ready even for a caller that runs during static
// initialisation of another source file.
std::string& ProgramFolderText() {
  static std::string text;
  return text;
}
std::string& SettingsFolderText() {
  static std::string text;
  return text;
}
std::string& SettingsFilePathText() {
  static std::string text;
  return text;
}
IniFile* g_settings = nullptr;
int g_settingsFolderErrorNamedAtStart = 0;
}  // namespace

// The getters return the stored strings themselves, so a reference kept by a caller shows any
// later change.
const std::string& ProgramFolder() { return ProgramFolderText(); }
const std::string& SettingsFolder() { return SettingsFolderText(); }
const std::string& SettingsFilePath() { return SettingsFilePathText(); }
IniFile* Settings() { return g_settings; }
int SettingsFolderErrorNamedAtStart() { return g_settingsFolderErrorNamedAtStart; }

void SetProgramFolder(const std::string& folder) { ProgramFolderText() = folder; }
void SetSettingsFolder(const std::string& folder) { SettingsFolderText() = folder; }
void SetSettingsFilePath(const std::string& path) { SettingsFilePathText() = path; }
// Stores the pointer only. Whoever frees the object must also set null here, or Settings() would
// return a dangling pointer.
void SetSettings(IniFile* settings) { g_settings = settings; }
void SetSettingsFolderErrorNamedAtStart(int error) { g_settingsFolderErrorNamedAtStart = error; }

}  // namespace program
