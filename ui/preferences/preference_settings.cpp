/*
 * Reads and writes values through the program's settings object, which is fetched and tested for
 * null on every call, so no pointer to it is kept between calls.
 */
#include "ui/preferences/preference_settings.h"

#include "platform/ini_file.h"
#include "pluginhost/program_state.h"

namespace prefs {

int ReadPreferenceInt(const char* key, int defaultValue) {
  IniFile* settings = program::Settings();
  return settings ? settings->ReadInt(kPreferencesSection, key, defaultValue) : defaultValue;
}

std::string ReadPreferenceString(const char* key, const char* defaultValue) {
  IniFile* settings = program::Settings();
  return settings ? settings->ReadString(kPreferencesSection, key, defaultValue) : defaultValue;
}

void WritePreferenceInt(const char* key, int value) {
  // The integer writer takes the section last, unlike the string writer below, which takes it
  // first.
  if (IniFile* settings = program::Settings()) settings->WriteIniInt(key, value, kPreferencesSection);
}

void WritePreferenceString(const char* key, const std::string& value) {
  if (IniFile* settings = program::Settings()) settings->WriteString(kPreferencesSection, key, value.c_str());
}

// The fallback name is supplied here only when there is no settings object.
std::string ReadAudioSystemName() {
  IniFile* settings = program::Settings();
  // Copied at once: the settings object reuses its buffer at the next call.
  return settings ? std::string(settings->ReadAudioSystemName()) : std::string("WaveOut");
}

}  // namespace prefs
