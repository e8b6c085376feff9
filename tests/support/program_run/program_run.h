#pragma once
// One run of the real program with its plug-ins, as a child process with a
// home, settings folder and temporary folder of its own, on an X server of
// the test's (support/x_session.h).
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace testsupport {

// The track the automatic playlist holds before the run starts.
inline constexpr char kSeedTrack[] = "/music/seed.flac";

class ProgramRun {
 public:
  // The automatic playlist holds kSeedTrack; the settings file the main
  // window's geometry when asked.
  explicit ProgramRun(bool withGeometry = false);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Starts $BRANSOMELLE_EXE on the display with the ALSA configuration;
  // extraEnv entries ("NAME=value") come last and win. A run that still
  // goes on from an earlier Start is killed first.
  void Start(const std::string& display, const std::string& alsaConfig,
             const std::vector<std::string>& extraEnv = {});
  // Signals the run unless it has been found ended (or never started).
  void Signal(int signal);
  // The exit code, or -1 when the run did not end in time (it is killed).
  // A run that has ended already gives its exit code at once.
  int Wait();
  // The exit code once the run has ended within the time, else nothing (it
  // goes on).
  std::optional<int> EndedWithin(std::chrono::milliseconds limit);
  // Presses keys in the main window until the program ends; its exit code,
  // or -1.
  int PressUntilEnded(const std::string& display, const std::string& keys);

  // Replaces the automatic playlist with these tracks, in order; before
  // Start.
  void SeedPlaylist(const std::vector<std::string>& tracks);
  // The files in the settings folder's "cache" folder and its subfolders.
  std::vector<std::string> CacheFiles() const;
  // How many tracks the decks hold: a deck plays from its track's cache file
  // and keeps it open for reading from its load to its eject, while the load
  // job writes the file through a descriptor of its own that it closes before
  // it hands the track over.
  size_t TracksInDecks() const;

  // An ALSA configuration whose default device cannot be opened.
  std::string NoDeviceConfig();

  // The run's pid while it has not been waited for, else -1.
  pid_t pid() const { return program_.pid(); }
  const TempDir& dir() const { return dir_; }
  std::string SettingsFile(const std::string& name) const;
  std::string Stderr() const;
  const std::string& seededPlaylist() const { return seededPlaylist_; }
  const std::string& seededSettings() const { return seededSettings_; }

  // The tracks of the automatic playlist as the next start reads them.
  std::vector<std::string> PlaylistTracks() const;
  // How many of the main window's five geometry keys the settings file holds.
  int GeometryKeysWritten() const;

 private:
  TempDir dir_;
  Child program_;
  std::string seededPlaylist_;
  std::string seededSettings_;
};

// The ALSA configuration with a null default device (tests/plugins/wave).
std::string AlsaNullConfig();

}  // namespace testsupport
