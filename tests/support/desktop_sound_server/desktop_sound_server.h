#pragma once
// A desktop sound server of a test's own, PulseAudio or PipeWire (with its
// session manager and its PulseAudio front end), in a runtime folder of its
// own, with a 48 kHz null sink "t" as its default sink: what a Debian desktop
// puts behind ALSA's default device, without a sound card.
#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace testsupport {

enum class SoundServerKind { kPulseAudio, kPipeWire };

const char* SoundServerName(SoundServerKind kind);

class DesktopSoundServer {
 public:
  explicit DesktopSoundServer(SoundServerKind kind);
  // Ends every process of the server's, a paused one too.
  ~DesktopSoundServer();
  DesktopSoundServer(const DesktopSoundServer&) = delete;
  DesktopSoundServer& operator=(const DesktopSoundServer&) = delete;

  // Empty once the server answers with its sink, else why it cannot run
  // here (a reason to skip the test). May be called again after Kill.
  std::string Start();
  // Ends the server's main process (pulseaudio, or pipewire) with the
  // signal and waits for it; PipeWire's helpers, which lose their server
  // with it, are ended too.
  void Kill(int signal);
  // SIGSTOP and SIGCONT to the main process: a server that stalls and comes
  // back.
  void Pause();
  void Resume();

  // An ALSA configuration file whose default device plays into this server
  // through its ALSA plug-in.
  const std::string& AlsaConfig() const { return alsaConfig_; }
  // The value for ALSA_CONFIG_PATH: that file after the system's alsa.conf
  // for PulseAudio, that file alone for PipeWire.
  std::string AlsaConfigPath() const;
  // The environment entries ("NAME=value") a client needs to reach the
  // server, beside ALSA_CONFIG_PATH.
  std::vector<std::string> ClientEnvironment() const;
  // The log of the server's processes.
  std::string Log() const;

  // Records the sink's monitor as 48 kHz 16-bit stereo until StopRecording;
  // false when the recorder did not start.
  bool StartRecording();
  // The interleaved samples recorded, empty when none, from 0.1 s after the
  // recording's start: the recorder's first server cycle holds silence, or a
  // cycle from before it joined, whatever the sink carried.
  std::vector<int16_t> StopRecording();

 private:
  std::vector<std::string> Environment() const;
  bool Answers() const;
  std::string StartPulseAudio();
  std::string StartPipeWire();
  void EndAll();

  SoundServerKind kind_;
  TempDir dir_;
  std::string runtime_;
  std::string alsaConfig_;
  Child dbus_;
  Child server_;
  std::vector<Child> helpers_;
  Child recorder_;
  bool paused_ = false;
};

}  // namespace testsupport
