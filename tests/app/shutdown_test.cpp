// The ends of a run that do not come from the Exit command: a termination
// signal while a modal window is open, and the loss of the display. Each is
// checked on the real program with its plug-ins, as a child process under an
// X server of the test's own (Xvfb), with real choosers and message boxes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/ini_file.h"
#include "playlist/automatic_playlist.h"
#include "playlist/playlist_columns.h"
#include "playlist/playlist_rows.h"
#include "pluginhost/program_state.h"
#include "support/child_exit.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

constexpr auto kWindowWait = std::chrono::seconds(60);
constexpr auto kExitWait = std::chrono::seconds(90);
constexpr char kSeedTrack[] = "/music/seed.flac";

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

struct SpawnRequest {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::string stderrPath;  // empty: /dev/null
  int stdoutFd = -1;       // -1: /dev/null
  int extraFd = -1;        // handed to the child as its fd 3
};

pid_t Spawn(SpawnRequest request) {
  std::vector<char*> argv, env;
  for (auto& a : request.argv) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : request.env) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (request.stdoutFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, request.stdoutFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  const std::string errPath = request.stderrPath.empty() ? "/dev/null" : request.stderrPath;
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (request.extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, request.extraFd, 3);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit code, or -1 when the child did not end in time; it is then
// killed.
int WaitForExit(pid_t pid, Clock::duration limit) {
  if (std::optional<int> code =
          testsupport::ExitCodeWithin(pid, std::chrono::duration_cast<std::chrono::milliseconds>(limit)))
    return *code;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

// An X server on a display number nobody else uses.
class XServer {
 public:
  XServer() = default;
  ~XServer() { Kill(); }

  // Empty once it runs, else the reason it could not start.
  std::string Start() {
    const std::string xvfb = FindInPath("Xvfb");
    if (xvfb.empty()) return "Xvfb is not installed (package xvfb)";
    if (FindInPath("xdotool").empty()) return "xdotool is not installed (package xdotool)";
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return "no pipe";
    SpawnRequest request;
    request.argv = {xvfb, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    request.env = {"PATH=/usr/bin:/bin"};
    request.extraFd = ready[1];
    pid_ = Spawn(request);
    ::close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (pid_ > 0 && Clock::now() < deadline && number.find('\n') == std::string::npos) {
      if (::poll(&wait, 1, 100) <= 0) continue;
      char c;
      if (::read(ready[0], &c, 1) != 1) break;
      number += c;
    }
    ::close(ready[0]);
    if (number.find('\n') == std::string::npos) return "Xvfb did not start";
    display_ = ":" + number.substr(0, number.find('\n'));
    return "";
  }

  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    WaitForExit(pid_, std::chrono::seconds(10));
    pid_ = -1;
  }

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// xdotool on the display; its standard output, or nothing when it failed.
std::optional<std::string> Xdotool(const std::string& display, std::vector<std::string> args) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  SpawnRequest request;
  request.argv = {FindInPath("xdotool")};
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.env = {"DISPLAY=" + display};
  request.stdoutFd = out[1];
  const pid_t pid = Spawn(request);
  ::close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  if (pid <= 0 || WaitForExit(pid, std::chrono::seconds(20)) != 0) return std::nullopt;
  return text;
}

// The first shown window whose title matches, once there is one within the
// time.
std::optional<std::string> WaitForWindow(const std::string& display, const std::string& title,
                                         Clock::duration limit = kWindowWait) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    std::optional<std::string> found = Xdotool(display, {"search", "--onlyvisible", "--name", title});
    if (found && !found->empty()) return found->substr(0, found->find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

// Presses keys in the main window until the window titled title shows. Keys
// go to the window that has the focus; there is no window manager, so the
// test gives it the focus, again at each try (a key pressed while the program
// still starts may go unseen).
bool OpenFromMainWindow(const std::string& display, const std::string& keys, const std::string& title) {
  const auto deadline = Clock::now() + kWindowWait;
  while (Clock::now() < deadline) {
    std::optional<std::string> window = WaitForWindow(display, "^Bransomelle$", deadline - Clock::now());
    if (!window) return false;
    if (Xdotool(display, {"windowfocus", "--sync", *window}) && Xdotool(display, {"key", keys}) &&
        WaitForWindow(display, title, std::chrono::seconds(3)))
      return true;
  }
  return false;
}

std::string AlsaNullConfig() {
  return std::string(std::getenv("BRANSOMELLE_TEST_DATA")) + "/plugins/wave/alsa_null.conf";
}

const char* const kGeometryKeys[] = {"main_wnd_x", "main_wnd_y", "main_wnd_w", "main_wnd_h",
                                     "main_wnd_maximized"};

// One run of the program with settings of its own: the automatic playlist
// holds one track before it starts, the settings file the main window's
// geometry when asked.
class ProgramRun {
 public:
  explicit ProgramRun(bool withGeometry = false) {
    for (const char* folder : {"config", "config/Bransomelle", "tmp", "runtime"})
      ::mkdir(dir_.File(folder).c_str(), 0700);
    const std::string previous = program::SettingsFolder();
    program::SetSettingsFolder(SettingsFile(""));
    playlist::PlaylistRows rows;
    const int row = rows.InsertRow(-1, "FLAC", 0);
    rows.SetCell(row, playlist::kColumnIndex, "1");
    rows.SetCell(row, playlist::kColumnFilePath, kSeedTrack);
    EXPECT_TRUE(playlist::SaveAutomaticPlaylist(rows));
    program::SetSettingsFolder(previous);
    EXPECT_TRUE(WriteFileBytes(SettingsFile("bransomelle.ini"),
                               withGeometry ? "[bransomelle]\nmain_wnd_x=60\nmain_wnd_y=70\nmain_wnd_w=900\n"
                                              "main_wnd_h=700\nmain_wnd_maximized=0\n"
                                            : "[preferences]\nlast_page=0\n"));
    seededPlaylist_ = ReadFileBytes(SettingsFile("bransomelle.epl"));
    seededSettings_ = ReadFileBytes(SettingsFile("bransomelle.ini"));
  }

  ~ProgramRun() {
    if (pid_ > 0) WaitForExit(pid_, std::chrono::seconds(0));
  }

  void Start(const std::string& display, const std::string& alsaConfig) {
    SpawnRequest request;
    request.argv = {std::string(std::getenv("BRANSOMELLE_EXE"))};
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
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      for (const char* name : {"ASAN_OPTIONS=", "LSAN_OPTIONS=", "UBSAN_OPTIONS="})
        if (entry.rfind(name, 0) == 0) request.env.push_back(entry);
    }
    request.stderrPath = dir_.File("stderr.txt");
    pid_ = Spawn(request);
    ASSERT_GT(pid_, 0);
  }

  void Signal(int signal) { ::kill(pid_, signal); }

  int Wait() {
    const int code = WaitForExit(pid_, kExitWait);
    pid_ = -1;
    return code;
  }

  // Presses keys in the main window until the program ends; its exit code,
  // or -1.
  int PressUntilEnded(const std::string& display, const std::string& keys) {
    const auto deadline = Clock::now() + kWindowWait;
    while (Clock::now() < deadline) {
      std::optional<std::string> window = WaitForWindow(display, "^Bransomelle$", deadline - Clock::now());
      if (window && Xdotool(display, {"windowfocus", "--sync", *window})) Xdotool(display, {"key", keys});
      if (std::optional<int> code = testsupport::ExitCodeWithin(pid_, std::chrono::seconds(3))) {
        pid_ = -1;
        return *code;
      }
    }
    return Wait();
  }

  // An ALSA configuration whose default device cannot be opened.
  std::string NoDeviceConfig() {
    const std::string path = dir_.File("no_device.conf");
    WriteFileBytes(path, "pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n");
    return path;
  }

  std::string SettingsFile(const std::string& name) const { return dir_.File("config/Bransomelle/") + name; }
  std::string Stderr() const { return ReadFileBytes(dir_.File("stderr.txt")); }
  const std::string& seededPlaylist() const { return seededPlaylist_; }
  const std::string& seededSettings() const { return seededSettings_; }

  // The tracks of the automatic playlist as the next start reads them.
  std::vector<std::string> PlaylistTracks() const {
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

  // The geometry keys that the settings file holds.
  int GeometryKeysWritten() const {
    IniFile settings(SettingsFile("bransomelle.ini"));
    int written = 0;
    for (const char* key : kGeometryKeys) written += settings.ReadInt("bransomelle", key, -99999) != -99999;
    return written;
  }

 private:
  testsupport::TempDir dir_;
  pid_t pid_ = -1;
  std::string seededPlaylist_;
  std::string seededSettings_;
};

// --- A termination signal while a modal window is open -----------------------

enum class Modal { kChooser, kMessageBox, kStartupBox };

struct ModalWindow {
  Modal modal;
  const char* name;
  const char* keys;   // what opens it in the main window, or null
  const char* title;  // the window's title
};

const ModalWindow kModalWindows[] = {
    {Modal::kChooser, "OpenFilesChooser", "ctrl+o", "^Open files$"},
    {Modal::kMessageBox, "VersionBox", "ctrl+F3", "^Version details$"},
    {Modal::kStartupBox, "AudioSystemBox", nullptr, "^Bransomelle error$"},
};

struct SignalCase {
  int signal;
  const char* name;
};

const SignalCase kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

void PrintTo(const ModalWindow& window, std::ostream* out) { *out << window.name; }
void PrintTo(const SignalCase& signal, std::ostream* out) { *out << signal.name; }

class SignalWhileModal : public ::testing::TestWithParam<std::tuple<ModalWindow, SignalCase>> {};

// The window is closed as by Cancel, then the main window's destruction runs:
// exit code 0, the automatic playlist and the geometry written.
TEST_P(SignalWhileModal, ClosesTheWindowAndShutsDown) {
  const auto [window, signal] = GetParam();
  XServer x;
  if (std::string why = x.Start(); !why.empty()) GTEST_SKIP() << why;
  ProgramRun run;
  run.Start(x.display(), window.modal == Modal::kStartupBox ? run.NoDeviceConfig() : AlsaNullConfig());
  if (window.keys) {
    ASSERT_TRUE(OpenFromMainWindow(x.display(), window.keys, window.title)) << run.Stderr();
  }
  ASSERT_TRUE(WaitForWindow(x.display(), window.title)) << run.Stderr();

  run.Signal(signal.signal);
  EXPECT_EQ(run.Wait(), 0) << run.Stderr();
  EXPECT_EQ(run.PlaylistTracks(), std::vector<std::string>{kSeedTrack});
  EXPECT_EQ(run.GeometryKeysWritten(), 5);
}

INSTANTIATE_TEST_SUITE_P(EveryWindowAndSignal, SignalWhileModal,
                         ::testing::Combine(::testing::ValuesIn(kModalWindows),
                                            ::testing::ValuesIn(kSignals)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// --- The display goes away ---------------------------------------------------------

struct LostDisplayCase {
  const char* name;
  const char* keys;   // opens a window before the display goes, or null
  const char* title;  // the window waited for
  bool startupBox;    // the display goes during the start-up's message box
};

const LostDisplayCase kLostDisplayCases[] = {
    {"MainWindowIdle", nullptr, "^Bransomelle$", false},
    {"ChooserOpen", "ctrl+o", "^Open files$", false},
    {"StartupBoxOpen", nullptr, "^Bransomelle error$", true},
};

void PrintTo(const LostDisplayCase& c, std::ostream* out) { *out << c.name; }

class LostDisplay : public ::testing::TestWithParam<LostDisplayCase> {};

// No abort: the run ends as at Exit, or, when the display goes before the
// playlist and the geometry were read, leaves both files as they were.
TEST_P(LostDisplay, EndsWithoutLosingTheSettings) {
  const LostDisplayCase& c = GetParam();
  XServer x;
  if (std::string why = x.Start(); !why.empty()) GTEST_SKIP() << why;
  ProgramRun run(/*withGeometry=*/c.startupBox);
  run.Start(x.display(), c.startupBox ? run.NoDeviceConfig() : AlsaNullConfig());
  if (c.keys) {
    ASSERT_TRUE(OpenFromMainWindow(x.display(), c.keys, c.title)) << run.Stderr();
  }
  ASSERT_TRUE(WaitForWindow(x.display(), c.title)) << run.Stderr();

  x.Kill();
  EXPECT_EQ(run.Wait(), 0) << run.Stderr();
  EXPECT_EQ(run.Stderr().find("terminate called"), std::string::npos) << run.Stderr();
  if (c.startupBox) {
    EXPECT_EQ(ReadFileBytes(run.SettingsFile("bransomelle.epl")), run.seededPlaylist());
    EXPECT_EQ(ReadFileBytes(run.SettingsFile("bransomelle.ini")), run.seededSettings());
  } else {
    EXPECT_EQ(run.PlaylistTracks(), std::vector<std::string>{kSeedTrack});
    EXPECT_EQ(run.GeometryKeysWritten(), 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LostDisplay, ::testing::ValuesIn(kLostDisplayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A normal quit ------------------------------------------------------------------

// From the start to the exit key, with nothing left over: in the sanitizer
// build no leak report turns the exit code into 1.
TEST(NormalQuit, ExitKeyEndsWithExitCodeZero) {
  XServer x;
  if (std::string why = x.Start(); !why.empty()) GTEST_SKIP() << why;
  ProgramRun run;
  run.Start(x.display(), AlsaNullConfig());
  EXPECT_EQ(run.PressUntilEnded(x.display(), "ctrl+q"), 0) << run.Stderr();
  EXPECT_EQ(run.PlaylistTracks(), std::vector<std::string>{kSeedTrack});
  EXPECT_EQ(run.GeometryKeysWritten(), 5);
}

}  // namespace
