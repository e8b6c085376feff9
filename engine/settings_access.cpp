/*
 * Reads and writes integer preferences through the program's settings object, fetched on each call
 * and checked for null.
 */
#include "engine/settings_access.h"

#include "platform/ini_file.h"
#include "pluginhost/program_state.h"

namespace engine {

namespace {
constexpr const char* kPreferencesSection = "preferences";
}

int ReadPreferenceInt(const char* key, int defaultValue) {
  IniFile* settings = program::Settings();
  if (!settings) return defaultValue;
  // The section goes first here but last in WriteIniInt; swapped strings would still compile.
  return settings->ReadInt(kPreferencesSection, key, defaultValue);
}

void WritePreferenceInt(const char* key, int value) {
  IniFile* settings = program::Settings();
  if (settings) settings->WriteIniInt(key, value, kPreferencesSection);
}

}  // namespace engine
