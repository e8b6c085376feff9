#pragma once
// Shared pieces of the output plug-in's tests.
#include <string>

#include "platform/ini_file.h"
#include "support/temp_dir.h"
#include "wave/wave_settings.h"

namespace wavetest {

// A fresh settings folder that the plug-in's code (linked into the test)
// takes as the host's "GetClientSettingsPath" while the object lives.
class SettingsFolder {
 public:
  SettingsFolder();
  ~SettingsFolder();
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;

  // The folder with its trailing "/".
  const std::string& Folder() const { return folder_; }
  std::string IniPath() const { return folder_ + kWaveSettingsFileName; }
  void Write(const char* key, int value) const;
  // The key's text in the plug-in's section, "" when absent.
  std::string Read(const char* key) const;

 private:
  testsupport::TempDir dir_;
  std::string folder_;
};

// The ALSA devices of the tests' null configuration, as PortAudio numbers
// them (alsa_null.conf).
struct NullDevices {
  int nulldev = -1;
  int mic = -1;  // capture only
  int speaker = -1;
  int defaultDevice = -1;
};
NullDevices FindNullDevices();

}  // namespace wavetest
