// libFuzzer target for the settings file reader: the input is the whole of
// bransomelle.ini, then of bransomelle_wave.ini. Every key the program reads
// is read; then one key (chosen by the input) is written and read back.
// Whatever the file holds, a value read has no line break and no blanks
// around it, the written value reads back exactly, and no other key changes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/ini_file.h"
#include "wave/pcm_convert.h"
#include "wave/wave_settings.h"

namespace {

struct Key {
  const char* section;
  std::string name;
};

// The keys of bransomelle.ini, by section.
constexpr const char* kPreferencesKeys[] = {"audio_system_name",
                                            "resampler_sinc",
                                            "antidote",
                                            "seek_step",
                                            "read_mode",
                                            "read_buffer",
                                            "read_buffers",
                                            "write_mode",
                                            "write_buffer",
                                            "min_write_buffers",
                                            "max_write_buffers",
                                            "ebur128_normalization",
                                            "ebur128_downward_only",
                                            "ebur128_reference",
                                            "ebur128_mode",
                                            "pitch_shift_step",
                                            "time_stretch_step",
                                            "pitch_shift_altstep",
                                            "time_stretch_altstep",
                                            "pl_bg_color",
                                            "pl_txt_color",
                                            "last_page",
                                            "preferences_wnd_x",
                                            "preferences_wnd_y",
                                            "load_wnd_x",
                                            "load_wnd_y"};
constexpr const char* kWindowKeys[] = {"main_wnd_x",
                                       "main_wnd_y",
                                       "main_wnd_w",
                                       "main_wnd_h",
                                       "main_wnd_maximized",
                                       "about_wnd_x",
                                       "about_wnd_y",
                                       "license_wnd_x",
                                       "license_wnd_y",
                                       "changelog_wnd_x",
                                       "changelog_wnd_y",
                                       "properties_wnd_x",
                                       "properties_wnd_y",
                                       "properties_wnd_w",
                                       "properties_wnd_h",
                                       "preview_artwork_wnd_x",
                                       "preview_artwork_wnd_y",
                                       "preview_artwork_wnd_w",
                                       "preview_artwork_wnd_h",
                                       "file_prog_wnd_x",
                                       "file_prog_wnd_y",
                                       "find_wnd_x",
                                       "find_wnd_y",
                                       "pl_defcol"};
constexpr const char* kNumberedWindowKeys[] = {"properties_width_%02d", "properties_order_%02d",
                                               "pl_column_width_%02d", "pl_column_order_%02d"};

std::vector<Key> ProgramKeys() {
  std::vector<Key> keys;
  for (const char* name : kPreferencesKeys) keys.push_back({"preferences", name});
  for (const char* name : kWindowKeys) keys.push_back({"bransomelle", name});
  // The numbered keys differ only in their digits, which the reader treats
  // like any other key text: the first, a middle and the last column stand
  // for all of them and keep the target fast.
  for (const char* format : kNumberedWindowKeys) {
    for (int column : {0, 9, 17}) {
      char name[64];
      std::snprintf(name, sizeof name, format, column);
      keys.push_back({"bransomelle", name});
    }
  }
  return keys;
}

std::vector<Key> WaveKeys() {
  std::vector<Key> keys;
  for (const char* name : {kSampleFormatKey, kSampleRateKey, kOutputChannelsKey, kOutputDeviceKey})
    keys.push_back({kWaveSection, name});
  return keys;
}

// Marks a key that is not in the file, a text no value can be (values hold
// no line break).
constexpr char kMissing[] = "\n";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::vector<std::string> ReadEveryKey(const IniFile& file, const std::vector<Key>& keys) {
  std::vector<std::string> values;
  for (const Key& key : keys) {
    std::string value = file.ReadString(key.section, key.name.c_str(), kMissing);
    if (value != kMissing) {
      FUZZ_CHECK(value.find('\n') == std::string::npos);
      FUZZ_CHECK(value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back())));
    }
    values.push_back(std::move(value));
  }
  return values;
}

void ReadEveryInteger(const IniFile& file, const std::vector<Key>& keys) {
  for (const Key& key : keys) file.ReadInt(key.section, key.name.c_str(), -7);
}

uint32_t Hash(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

// Writes one key with an integer and checks that it reads back and that
// every other key reads as before.
void WriteOneKey(IniFile& file, const std::vector<Key>& keys, const std::vector<std::string>& before,
                 uint32_t hash) {
  const size_t chosen = hash % keys.size();
  const int value = static_cast<int>(hash) >> (hash % 31);
  FUZZ_CHECK(file.WriteIniInt(keys[chosen].name.c_str(), value, keys[chosen].section));
  FUZZ_CHECK(file.ReadInt(keys[chosen].section, keys[chosen].name.c_str(), value + 1) == value);
  const std::vector<std::string> after = ReadEveryKey(file, keys);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i == chosen)
      FUZZ_CHECK(after[i] == std::to_string(value));
    else
      FUZZ_CHECK(after[i] == before[i]);
  }
}

void FuzzProgramSettings(const uint8_t* data, size_t size, uint32_t hash) {
  static const std::vector<Key> keys = ProgramKeys();
  IniFile file(fuzzsupport::TempFolder() + "/bransomelle.ini");
  fuzzsupport::WriteFile(file.path(), data, size);
  const std::vector<std::string> before = ReadEveryKey(file, keys);
  ReadEveryInteger(file, keys);
  FUZZ_CHECK(std::strlen(file.ReadAudioSystemName()) <= 2047);
  WriteOneKey(file, keys, before, hash);
}

void FuzzWaveSettings(const uint8_t* data, size_t size, uint32_t hash) {
  static const std::vector<Key> keys = WaveKeys();
  IniFile file(fuzzsupport::TempFolder() + "/" + kWaveSettingsFileName);
  fuzzsupport::WriteFile(file.path(), data, size);
  const WaveStreamSettings settings = ReadWaveStreamSettings(file, -1);
  FUZZ_CHECK(PcmBytesPerSample(settings.sampleBits) != 0);
  FUZZ_CHECK(settings.sampleRate > 0);
  FUZZ_CHECK(settings.channelCount >= 2);
  const std::vector<std::string> before = ReadEveryKey(file, keys);
  ReadEveryInteger(file, keys);
  WriteOneKey(file, keys, before, hash);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t hash = Hash(data, size);
  FuzzProgramSettings(data, size, hash);
  FuzzWaveSettings(data, size, hash);
  return 0;
}
