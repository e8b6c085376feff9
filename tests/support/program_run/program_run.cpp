/*
 * Runs the real program as a child process in a private home folder and reads back what it leaves
 * there. The constructor seeds a playlist and a settings file and keeps their bytes for
 * comparison; Start then spawns the program with an environment that points into the same folder.
 * Signals, waits and key presses go through the child handle, while the other queries read the
 * settings folder or the child's /proc entries. Seeding and reading playlists use the program's
 * own playlist code inside the test process, with its settings folder switched for the length of
 * the call.
 */
#include "support/program_run/program_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "platform/ini_file.h"
#include "playlist/automatic_playlist.h"
#include "playlist/playlist_columns.h"
#include "playlist/playlist_rows.h"
#include "pluginhost/program_state.h"
#include "support/realtime_privilege.h"
#include "support/x_session.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;
// PressUntilEnded finishes in Wait too, so this comes on top of kWindowWait there.
constexpr auto kExitWait = std::chrono::seconds(90);

const char* const kGeometryKeys[] = {"main_wnd_x", "main_wnd_y", "main_wnd_w", "main_wnd_h",
                                     "main_wnd_maximized"};

// Whether the descriptor that /proc/PID/fdinfo/N describes was opened for
// reading alone; its "flags:" line is octal.
bool IsOpenForReadingOnly(const std::string& fdinfo) {
  std::ifstream info(fdinfo);
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("flags:", 0) != 0) continue;
    // strtoul skips the blank after "flags:". For example 0100002 has access mode 2 (O_RDWR) and
    // gives false, while 0100000 gives true.
    const unsigned long flags = std::strtoul(line.c_str() + 6, nullptr, 8);
    return (flags & O_ACCMODE) == O_RDONLY;
  }
  // A descriptor closed since it was listed has no flags line to read and counts as not read-only.
  return false;
}

}  // namespace

ProgramRun::ProgramRun(bool withGeometry) {
  // mkdir makes one level at a time, so "config" must come before its subfolder.
  for (const char* folder : {"config", "config/Bransomelle", "tmp", "runtime"})
    ::mkdir(dir_.File(folder).c_str(), 0700);
  SeedPlaylist({kSeedTrack});
  // Without geometry the file still exists but lacks the [bransomelle] section, so
  // GeometryKeysWritten starts at 0 instead of 5.
  EXPECT_TRUE(WriteFileBytes(SettingsFile("bransomelle.ini"),
                             withGeometry ? "[bransomelle]\nmain_wnd_x=60\nmain_wnd_y=70\nmain_wnd_w=900\n"
                                            "main_wnd_h=700\nmain_wnd_maximized=0\n"
                                          : "[preferences]\nlast_page=0\n"));
  seededSettings_ = ReadFileBytes(SettingsFile("bransomelle.ini"));
}

void ProgramRun::SeedPlaylist(const std::vector<std::string>& tracks) {
  // SaveAutomaticPlaylist takes no path, so the settings folder is switched to this run's and put
  // back below. A return in between would leave the rest of the test process on this run's folder.
  const std::string previous = program::SettingsFolder();
  program::SetSettingsFolder(SettingsFile(""));
  playlist::PlaylistRows rows;
  for (const std::string& track : tracks) {
    const int row = rows.InsertRow(-1, "FLAC", 0);
    // Rows count from 0 and the index column from 1: the first track gets "1".
    rows.SetCell(row, playlist::kColumnIndex, std::to_string(row + 1));
    rows.SetCell(row, playlist::kColumnFilePath, track);
  }
  // EXPECT, not ASSERT: after a failed save the previous folder must still be restored.
  EXPECT_TRUE(playlist::SaveAutomaticPlaylist(rows));
  program::SetSettingsFolder(previous);
  seededPlaylist_ = ReadFileBytes(SettingsFile("bransomelle.epl"));
}

std::vector<std::string> ProgramRun::CacheFiles() const {
  std::vector<std::string> files;
  std::error_code error;
  // The error_code forms keep a missing cache folder from throwing; the list is then empty. An
  // error while stepping ends the walk with the files found so far.
  for (auto it = std::filesystem::recursive_directory_iterator(SettingsFile("cache"), error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file(error)) files.push_back(it->path().string());
  return files;
}

size_t ProgramRun::TracksInDecks() const {
  const pid_t pid = program_.pid();
  if (pid <= 0) return 0;
  namespace fs = std::filesystem;
  std::error_code error;
  // The links in /proc/PID/fd hold resolved paths, so a temporary folder reached through a symlink
  // would match nothing unless this path is resolved too. weakly_canonical also accepts a cache
  // folder that does not exist yet.
  const fs::path cache = fs::weakly_canonical(SettingsFile("cache"), error);
  const std::string process = "/proc/" + std::to_string(pid);
  // A set, so a file open through several descriptors counts once.
  std::set<fs::path> held;
  for (auto it = fs::directory_iterator(process + "/fd", error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    // The program runs on meanwhile and may close a descriptor between the listing and this read;
    // that entry alone is then skipped.
    std::error_code gone;
    const fs::path file = fs::read_symlink(it->path(), gone);
    // A cache file is named by its digest alone: its peaks file and their
    // record have extensions, and a deleted file's link ends in " (deleted)".
    const std::string name = file.filename().string();
    // Cache files lie in subfolders of the cache, as in cache/3f/3fa9, hence the parent of the
    // parent.
    if (gone || file.parent_path().parent_path() != cache || name.empty() ||
        name.find_first_not_of("0123456789abcdef") != std::string::npos)
      continue;
    // The access mode tells a deck's descriptor from the one a load job is still writing through.
    if (IsOpenForReadingOnly(process + "/fdinfo/" + it->path().filename().string())) held.insert(file);
  }
  return held.size();
}

ProgramRun::~ProgramRun() = default;

void ProgramRun::Start(const std::string& display, const std::string& alsaConfig,
                       const std::vector<std::string>& extraEnv) {
  SpawnRequest request;
  request.argv = {std::string(std::getenv("BRANSOMELLE_EXE"))};
  // The null device takes periods as fast as they come: a real-time audio
  // thread on it would keep a processor from the other tests.
  if (alsaConfig == AlsaNullConfig()) request.argv = WithoutRealTimeScheduling(request.argv);
  // XDG_CONFIG_HOME makes the program use the folder that SettingsFile names. The JACK entries
  // keep its library from starting a server or finding one that runs on the machine.
  request.env = {"QT_QPA_PLATFORM=xcb",
                 "DISPLAY=" + display,
                 "HOME=" + dir_.path(),
                 "XDG_CONFIG_HOME=" + dir_.File("config"),
                 "XDG_RUNTIME_DIR=" + dir_.File("runtime"),
                 "TMPDIR=" + dir_.File("tmp"),
                 "ALSA_CONFIG_PATH=" + alsaConfig,
                 "JACK_NO_START_SERVER=1",
                 "JACK_DEFAULT_SERVER=bransomelle-none-" + std::to_string(::getpid()),
                 "PATH=/usr/bin:/bin"};
  for (const std::string& option : SanitizerOptions()) request.env.push_back(option);
  for (const std::string& entry : extraEnv) {
    // The name keeps its "=", so "HOME=/x" removes an earlier "HOME=" entry but would leave
    // "HOMEPAGE=" alone. Removing first avoids two entries of one name.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (auto it = request.env.begin(); it != request.env.end();)
      it = it->rfind(name, 0) == 0 ? request.env.erase(it) : it + 1;
    request.env.push_back(entry);
  }
  request.stderrPath = dir_.File("stderr.txt");
  program_ = Spawn(request);
  // A failure returns from Start only; the calling test goes on unless it checks for it.
  ASSERT_TRUE(program_.Unreaped()) << "the program did not start";
}

void ProgramRun::Signal(int signal) { program_.Signal(signal); }

int ProgramRun::Wait() { return program_.WaitForExit(kExitWait); }

std::optional<int> ProgramRun::EndedWithin(std::chrono::milliseconds limit) {
  return program_.ExitCodeWithin(limit);
}

// A key press may go unheeded, so each round finds and focuses the window anew, sends the keys and
// gives the program 3 seconds to end before the next try.
int ProgramRun::PressUntilEnded(const std::string& display, const std::string& keys) {
  const auto deadline = Clock::now() + kWindowWait;
  while (Clock::now() < deadline) {
    std::optional<std::string> window = WaitForWindow(display, "^Bransomelle$", deadline - Clock::now());
    // Keys are sent only once the focus has moved, as they could otherwise reach another window.
    // The exit check below runs even without a window, since the program may already have ended.
    if (window && Xdotool(display, {"windowfocus", "--sync", *window})) Xdotool(display, {"key", keys});
    if (std::optional<int> code = EndedWithin(std::chrono::seconds(3))) return *code;
  }
  return Wait();
}

std::string ProgramRun::NoDeviceConfig() {
  const std::string path = dir_.File("no_device.conf");
  // The "!" replaces an earlier definition of the default device instead of merging with it.
  WriteFileBytes(path, "pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n");
  return path;
}

std::string ProgramRun::SettingsFile(const std::string& name) const {
  return dir_.File("config/Bransomelle/") + name;
}

std::string ProgramRun::Stderr() const { return ReadFileBytes(dir_.File("stderr.txt")); }

std::vector<std::string> ProgramRun::PlaylistTracks() const {
  const std::string previous = program::SettingsFolder();
  program::SetSettingsFolder(SettingsFile(""));
  playlist::PlaylistRows rows;
  // A playlist that yields no rows gives an empty list, not a test failure.
  playlist::LoadAutomaticPlaylist(rows);
  program::SetSettingsFolder(previous);
  std::vector<std::string> tracks;
  for (int row = 0; row < rows.RowCount(); ++row)
    tracks.emplace_back(rows.Cell(row, playlist::kColumnFilePath));
  return tracks;
}

int ProgramRun::GeometryKeysWritten() const {
  IniFile settings(SettingsFile("bransomelle.ini"));
  int written = 0;
  // -99999 stands for a missing key, because 0 or a small negative number can be a real
  // coordinate. Each key found adds 1: a file with only main_wnd_x and main_wnd_y gives 2.
  for (const char* key : kGeometryKeys) written += settings.ReadInt("bransomelle", key, -99999) != -99999;
  return written;
}

std::string AlsaNullConfig() {
  // Outside the tests (a benchmark that runs the program) there is none.
  const char* data = std::getenv("BRANSOMELLE_TEST_DATA");
  // Start recognises the null device by comparing its alsaConfig with this string, so callers must
  // pass it on unchanged; another spelling of the same path would keep real-time scheduling.
  return data ? std::string(data) + "/plugins/wave/alsa_null.conf" : std::string();
}

}  // namespace testsupport
