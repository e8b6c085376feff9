#pragma once
// The real program playing into a JACK server of the test's own (dummy
// backend), on an X server of the test's own, with two tracks in its
// playlist; and the keys a test presses in its main window.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/jack_server/jack_server.h"
#include "support/media_fixtures.h"
#include "support/program_run/program_run.h"
#include "support/x_session.h"

namespace testsupport {

// ALSA's jack plugin names its client after the program.
inline constexpr char kProgramClient[] = "bransomelle";
// Silence records as 0; one deck of the fixture's half-scale tone, after
// loudness normalisation and resampling, peaks at about 0.04 to 0.15.
inline constexpr double kAudiblePeak = 0.01;

template <typename Condition>
bool Within(std::chrono::steady_clock::duration limit, Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

// An ALSA configuration in the run's folder whose default device plays into
// the JACK server that JACK_DEFAULT_SERVER names.
std::string AlsaJackConfig(const ProgramRun& run);

// keys: xdotool key names separated by blanks, pressed one after another in
// the main window, which is given the focus first.
bool PressInMainWindow(const std::string& display, const std::string& keys);

// Presses the load keys until the decks hold that many tracks and the
// loading window is gone (see SoundServerRun::LoadUntilInDecks).
bool LoadUntilInDecks(const XServer& x, const ProgramRun& run, const std::string& keys, size_t tracks);

class SoundServerRun {
 public:
  explicit SoundServerRun(int periodFrames) : jack(UniqueJackServerName(), periodFrames) {}

  // Empty once the program runs with the two tracks, else why the test
  // cannot run.
  std::string Start(const MediaSpec& track = DefaultTrack());

  // Loads the second track into deck A and the first into deck B and plays
  // both, leaving the first row selected; true once the program's output is
  // heard.
  bool PlayBothDecks();
  // Keys pressed while the program still starts, or while a job runs, may
  // go unseen, so the load keys are pressed again until the decks hold that
  // many tracks and the loading window is gone (it takes every key while it
  // is up). Pressing them again changes nothing: the row stays, and an idle
  // deck loads the same track again from the same files.
  bool LoadUntilInDecks(const std::string& keys, size_t tracks);
  // The preferences' stop and start of the audio system; true once the
  // program's ports are back.
  bool RestartThroughPreferences();
  // The preferences ejected both decks (and their files went): the selected
  // row is loaded into deck A with loadKeys and played again; true once it is
  // heard.
  bool IsHeardAgain(const std::string& loadKeys);
  bool Heard();

  XServer x;
  JackServer jack;
  ProgramRun run;
  std::vector<std::string> tracks;

 private:
  static MediaSpec DefaultTrack();
};

}  // namespace testsupport
