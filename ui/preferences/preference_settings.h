#pragma once
// Reading and writing the section "preferences" of the settings file at the
// moment of use (nothing is cached). Without a settings object, reads give
// their defaults and writes are dropped.
#include <string>

namespace prefs {

constexpr const char* kPreferencesSection = "preferences";

int ReadPreferenceInt(const char* key, int defaultValue);
std::string ReadPreferenceString(const char* key, const char* defaultValue);
void WritePreferenceInt(const char* key, int value);
void WritePreferenceString(const char* key, const std::string& value);
// "audio_system_name", default "WaveOut".
std::string ReadAudioSystemName();

}  // namespace prefs
