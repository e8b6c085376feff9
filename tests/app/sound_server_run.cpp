#include "sound_server_run.h"

#include <optional>
#include <sstream>

namespace testsupport {

using namespace std::chrono_literals;

std::string AlsaJackConfig(const ProgramRun& run) {
  const std::string path = run.dir().File("alsa_jack.conf");
  WriteFileBytes(path,
                 "pcm.!default { type plug slave.pcm \"jackout\" }\n"
                 "pcm.jackout { type jack playback_ports { 0 system:playback_1 1 system:playback_2 } }\n"
                 "ctl.!default { type null }\n");
  return path;
}

bool PressInMainWindow(const std::string& display, const std::string& keys) {
  const std::optional<std::string> window = WaitForWindow(display, "^Bransomelle$");
  std::vector<std::string> args = {"key", "--delay", "100"};
  std::istringstream names(keys);
  for (std::string name; names >> name;) args.push_back(name);
  return window && Xdotool(display, {"windowfocus", "--sync", *window}) && Xdotool(display, args);
}

MediaSpec SoundServerRun::DefaultTrack() {
  MediaSpec spec;
  spec.seconds = 20.0;
  return spec;
}

std::string SoundServerRun::Start(const MediaSpec& track) {
  if (std::string why = x.Start(); !why.empty()) return why;
  if (std::string why = jack.Start(); !why.empty()) return why;
  for (const char* name : {"a.flac", "b.flac"}) {
    tracks.push_back(run.dir().File(name));
    if (!WriteMediaFile(tracks.back(), track)) return "the fixture tracks could not be made";
  }
  run.SeedPlaylist(tracks);
  run.Start(x.display(), AlsaJackConfig(run), {"JACK_DEFAULT_SERVER=" + jack.name()});
  return "";
}

bool SoundServerRun::PlayBothDecks() {
  return LoadUntilInDecks("Down shift+Left", 1) && LoadUntilInDecks("Up shift+Right", 2) &&
         PressInMainWindow(x.display(), "d k") && Heard();
}

// The decks are looked at before the loading window: once up, the window
// stays up until the job has handed its track over, so a window not shown
// after the deck holds the track has come and gone. Looked at the other way
// round, the window could open between the two looks and take the next key.
bool LoadUntilInDecks(const XServer& x, const ProgramRun& run, const std::string& keys, size_t tracks) {
  return Within(40s, [&] {
    return PressInMainWindow(x.display(), keys) && Within(10s, [&] {
             return run.TracksInDecks() >= tracks && !WaitForWindow(x.display(), "^Loading media file$", 0s);
           });
  });
}

bool SoundServerRun::LoadUntilInDecks(const std::string& keys, size_t tracks) {
  return testsupport::LoadUntilInDecks(x, run, keys, tracks);
}

bool SoundServerRun::RestartThroughPreferences() {
  if (!PressInMainWindow(x.display(), "ctrl+p")) return false;
  // The decks were stopped when the output stopped, so nothing asks to
  // stop playback; a deck played again meanwhile would be answered Yes.
  if (const auto question = WaitForWindow(x.display(), "^Preferences$", 2s))
    PressIn(x.display(), *question, "y");
  const std::optional<std::string> preferences = WaitForWindow(x.display(), "^Bransomelle preferences$");
  if (!preferences || !PressIn(x.display(), *preferences, "Escape")) return false;
  return Within(10s, [&] { return jack.PortsOf(kProgramClient).size() == 2; });
}

bool SoundServerRun::IsHeardAgain(const std::string& loadKeys) {
  return LoadUntilInDecks(loadKeys, 1) && PressInMainWindow(x.display(), "d") && Heard();
}

bool SoundServerRun::Heard() {
  return Within(10s, [&] {
    const std::vector<std::string> ports = jack.PortsOf(kProgramClient);
    return ports.size() == 2 && jack.RecordPeak(ports, 0.5) > kAudiblePeak;
  });
}

}  // namespace testsupport
