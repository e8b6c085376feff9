#include "support/program_run/program_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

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
constexpr auto kExitWait = std::chrono::seconds(90);

const char* const kGeometryKeys[] = {"main_wnd_x", "main_wnd_y", "main_wnd_w", "main_wnd_h",
                                     "main_wnd_maximized"};

}  // namespace

ProgramRun::ProgramRun(bool withGeometry) {
  for (const char* folder : {"config", "config/Bransomelle", "tmp", "runtime"})
    ::mkdir(dir_.File(folder).c_str(), 0700);
  SeedPlaylist({kSeedTrack});
  EXPECT_TRUE(WriteFileBytes(SettingsFile("bransomelle.ini"),
                             withGeometry ? "[bransomelle]\nmain_wnd_x=60\nmain_wnd_y=70\nmain_wnd_w=900\n"
                                            "main_wnd_h=700\nmain_wnd_maximized=0\n"
                                          : "[preferences]\nlast_page=0\n"));
  seededSettings_ = ReadFileBytes(SettingsFile("bransomelle.ini"));
}

void ProgramRun::SeedPlaylist(const std::vector<std::string>& tracks) {
  const std::string previous = program::SettingsFolder();
  program::SetSettingsFolder(SettingsFile(""));
  playlist::PlaylistRows rows;
  for (const std::string& track : tracks) {
    const int row = rows.InsertRow(-1, "FLAC", 0);
    rows.SetCell(row, playlist::kColumnIndex, std::to_string(row + 1));
    rows.SetCell(row, playlist::kColumnFilePath, track);
  }
  EXPECT_TRUE(playlist::SaveAutomaticPlaylist(rows));
  program::SetSettingsFolder(previous);
  seededPlaylist_ = ReadFileBytes(SettingsFile("bransomelle.epl"));
}

std::vector<std::string> ProgramRun::CacheFiles() const {
  std::vector<std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(SettingsFile("cache"), error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file(error)) files.push_back(it->path().string());
  return files;
}

size_t ProgramRun::PreparedTracks() const {
  constexpr std::string_view kRecordSuffix = ".pk.origin";
  size_t prepared = 0;
  for (const std::string& file : CacheFiles())
    prepared += file.size() > kRecordSuffix.size() &&
                file.compare(file.size() - kRecordSuffix.size(), kRecordSuffix.size(), kRecordSuffix) == 0;
  return prepared;
}

ProgramRun::~ProgramRun() = default;

void ProgramRun::Start(const std::string& display, const std::string& alsaConfig,
                       const std::vector<std::string>& extraEnv) {
  SpawnRequest request;
  request.argv = {std::string(std::getenv("BRANSOMELLE_EXE"))};
  // The null device takes periods as fast as they come: a real-time audio
  // thread on it would keep a processor from the other tests.
  if (alsaConfig == AlsaNullConfig()) request.argv = WithoutRealTimeScheduling(request.argv);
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
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (auto it = request.env.begin(); it != request.env.end();)
      it = it->rfind(name, 0) == 0 ? request.env.erase(it) : it + 1;
    request.env.push_back(entry);
  }
  request.stderrPath = dir_.File("stderr.txt");
  program_ = Spawn(request);
  ASSERT_TRUE(program_.Unreaped()) << "the program did not start";
}

void ProgramRun::Signal(int signal) { program_.Signal(signal); }

int ProgramRun::Wait() { return program_.WaitForExit(kExitWait); }

std::optional<int> ProgramRun::EndedWithin(std::chrono::milliseconds limit) {
  return program_.ExitCodeWithin(limit);
}

int ProgramRun::PressUntilEnded(const std::string& display, const std::string& keys) {
  const auto deadline = Clock::now() + kWindowWait;
  while (Clock::now() < deadline) {
    std::optional<std::string> window = WaitForWindow(display, "^Bransomelle$", deadline - Clock::now());
    if (window && Xdotool(display, {"windowfocus", "--sync", *window})) Xdotool(display, {"key", keys});
    if (std::optional<int> code = EndedWithin(std::chrono::seconds(3))) return *code;
  }
  return Wait();
}

std::string ProgramRun::NoDeviceConfig() {
  const std::string path = dir_.File("no_device.conf");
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
  for (const char* key : kGeometryKeys) written += settings.ReadInt("bransomelle", key, -99999) != -99999;
  return written;
}

std::string AlsaNullConfig() {
  // Outside the tests (a benchmark that runs the program) there is none.
  const char* data = std::getenv("BRANSOMELLE_TEST_DATA");
  return data ? std::string(data) + "/plugins/wave/alsa_null.conf" : std::string();
}

}  // namespace testsupport
