// The real program with its plug-ins natively on Wayland, as a child process
// under a compositor of the test's own (sway, headless): the compositor's end,
// however it comes, ends the run as the Exit command does; the cache files of
// a run that was killed go at the next start.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/usage_record.h"
#include "support/child_process.h"
#include "support/media_fixtures.h"
#include "support/program_run/program_run.h"
#include "support/wayland_session.h"

namespace {

using namespace std::chrono_literals;
using testsupport::AlsaNullConfig;
using testsupport::MediaSpec;
using testsupport::ProgramRun;
using testsupport::WaylandCompositor;

constexpr char kMainWindow[] = "title=\"^Bransomelle$\"";
constexpr char kLoadingWindow[] = "title=\"^Loading media file$\"";
constexpr char kVersionBox[] = "title=\"^Version details$\"";

template <typename Condition>
bool Within(std::chrono::steady_clock::duration limit, Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return condition();
}

// The program on the compositor with two tracks in its playlist.
class WaylandRun {
 public:
  std::string Start() {
    if (std::string why = wayland.Start(); !why.empty()) return why;
    MediaSpec spec;
    spec.seconds = 5.0;
    for (const char* name : {"a.flac", "b.flac"}) {
      tracks.push_back(run.dir().File(name));
      if (!testsupport::WriteMediaFile(tracks.back(), spec)) return "the fixture tracks could not be made";
    }
    run.SeedPlaylist(tracks);
    run.Start("", AlsaNullConfig(), wayland.ClientEnvironment());
    return "";
  }

  bool MainWindowFocused() {
    return wayland.MatchesWithin(std::string(kMainWindow) + " con_id=__focused__", 60s);
  }

  // A key that comes while the program still starts, or while the loading
  // window is up, may go unseen: the keys are pressed again until deck A
  // holds a track. Down on the last row leaves it selected.
  bool LoadIntoDeckA() {
    return Within(40s, [&] {
      return wayland.Press("Down shift+Left") &&
             Within(10s, [&] { return run.TracksInDecks() >= 1 && !wayland.Matches(kLoadingWindow); });
    });
  }

  WaylandCompositor wayland;
  // The main window's geometry as a run under X saved it.
  ProgramRun run{/*withGeometry=*/true};
  std::vector<std::string> tracks;
};

enum class End { kTerm, kKill, kLogout };

struct EndCase {
  const char* name;
  End end;
  const char* modalKeys;   // open a modal window first, or null
  const char* modalTitle;  // its title
};

const EndCase kEnds[] = {{"CompositorTerminated", End::kTerm, nullptr, nullptr},
                         {"CompositorKilled", End::kKill, nullptr, nullptr},
                         {"Logout", End::kLogout, nullptr, nullptr},
                         {"CompositorTerminatedWhileChooserOpen", End::kTerm, "ctrl+o", "^Open files$"}};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class CompositorEnds : public ::testing::TestWithParam<EndCase> {};

// A deck plays and a row has just been deleted: exit code 0, the deletion
// saved in the automatic playlist, the settings written, no cache file left.
// A modal window open then is given up, as under X.
TEST_P(CompositorEnds, RunEndsAsAtExit) {
  WaylandRun s;
  if (std::string why = s.Start(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(s.MainWindowFocused()) << s.run.Stderr();
  ASSERT_TRUE(s.LoadIntoDeckA()) << s.run.Stderr();
  ASSERT_TRUE(s.wayland.Press("d Delete"));
  // Keys are handled in their order: once the version box that the next key
  // opens shows, the row is gone.
  ASSERT_TRUE(s.wayland.Press("ctrl+F3"));
  ASSERT_TRUE(s.wayland.MatchesWithin(kVersionBox, 30s)) << s.run.Stderr();
  ASSERT_TRUE(s.wayland.Press("Return"));
  ASSERT_TRUE(Within(30s, [&] { return !s.wayland.Matches(kVersionBox); }));
  if (const char* keys = GetParam().modalKeys) {
    ASSERT_TRUE(s.wayland.Press(keys));
    ASSERT_TRUE(s.wayland.MatchesWithin("title=\"" + std::string(GetParam().modalTitle) + "\"", 30s))
        << s.run.Stderr();
  }

  switch (GetParam().end) {
    case End::kTerm:
      ASSERT_TRUE(s.wayland.Signal(SIGTERM));
      break;
    case End::kKill:
      ASSERT_TRUE(s.wayland.Signal(SIGKILL));
      break;
    case End::kLogout:
      ASSERT_TRUE(s.wayland.Exit());
      break;
  }
  EXPECT_EQ(s.run.Wait(), 0) << s.run.Stderr();
  EXPECT_EQ(s.run.PlaylistTracks().size(), 1u) << "the deleted row is back";
  // The position saved under X stays: a Wayland client cannot know its own.
  IniFile settings(s.run.SettingsFile("bransomelle.ini"));
  EXPECT_EQ(settings.ReadInt("bransomelle", "main_wnd_x", -1), 60);
  EXPECT_EQ(settings.ReadInt("bransomelle", "main_wnd_y", -1), 70);
  EXPECT_NE(s.run.seededSettings(), testsupport::ReadFileBytes(s.run.SettingsFile("bransomelle.ini")))
      << "the settings were not written";
  EXPECT_EQ(s.run.CacheFiles(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Ends, CompositorEnds, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

std::set<std::string> CacheFilesOf(const ProgramRun& run) {
  const std::vector<std::string> files = run.CacheFiles();
  return {files.begin(), files.end()};
}

// --- A second start -------------------------------------------------------------

struct SecondStartCase {
  const char* name;
  const char* token;  // XDG_ACTIVATION_TOKEN of the second start, or null
};

const SecondStartCase kSecondStarts[] = {{"WithoutToken", nullptr},
                                         {"WithATokenTheCompositorRefuses", "bogus"}};

void PrintTo(const SecondStartCase& c, std::ostream* out) { *out << c.name; }

class SecondStart : public ::testing::TestWithParam<SecondStartCase> {};

// A second start of the program on the compositor, with the token, when
// not null, as its desktop would hand it one.
testsupport::SpawnRequest SecondStartRequest(WaylandRun& s, const std::string* token) {
  testsupport::SpawnRequest request;
  request.argv = {std::getenv("BRANSOMELLE_EXE")};
  request.env = {"PATH=/usr/bin:/bin",
                 "HOME=" + s.run.dir().path(),
                 "XDG_CONFIG_HOME=" + s.run.dir().File("config"),
                 "XDG_RUNTIME_DIR=" + s.run.dir().File("runtime"),
                 "TMPDIR=" + s.run.dir().File("tmp"),
                 "ALSA_CONFIG_PATH=" + AlsaNullConfig()};
  for (const std::string& entry : s.wayland.ClientEnvironment()) request.env.push_back(entry);
  for (const std::string& option : testsupport::SanitizerOptions()) request.env.push_back(option);
  if (token) request.env.push_back("XDG_ACTIVATION_TOKEN=" + *token);
  return request;
}

// While another program's window has the focus, a second start ends at once
// and leaves the first window focused or marked urgent, whichever the
// compositor's policy gives (sway's default: urgent).
TEST_P(SecondStart, ActivatesTheFirstWindowOrMarksItUrgent) {
  WaylandRun s;
  if (std::string why = s.Start(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(s.MainWindowFocused()) << s.run.Stderr();
  ProgramRun other;
  other.Start("", AlsaNullConfig(), s.wayland.ClientEnvironment());
  const std::string first = "pid=" + std::to_string(s.run.pid());
  ASSERT_TRUE(s.wayland.MatchesWithin("pid=" + std::to_string(other.pid()) + " con_id=__focused__", 60s))
      << other.Stderr();
  ASSERT_FALSE(s.wayland.Matches(first + " urgent=latest"));

  const std::string token = GetParam().token ? GetParam().token : "";
  EXPECT_TRUE(
      testsupport::OutputOf(SecondStartRequest(s, GetParam().token ? &token : nullptr), 60s).has_value())
      << "the second start did not end with 0";

  EXPECT_TRUE(Within(30s, [&] {
    return s.wayland.Matches(first + " con_id=__focused__") || s.wayland.Matches(first + " urgent=latest");
  })) << s.run.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Tokens, SecondStart, ::testing::ValuesIn(kSecondStarts),
                         [](const auto& info) { return std::string(info.param.name); });

// Stands in for the desktop's launcher: a window of the test's own that,
// once it has the focus, asks the compositor for a token as a launcher does
// for the program it starts (support/wayland_token_giver).
class Launcher {
 public:
  static constexpr char kTitle[] = "Launcher of the test";

  ~Launcher() {
    if (control_ >= 0) ::close(control_);
  }

  // "" once it holds a token, else why not.
  std::string Start(const WaylandCompositor& compositor) {
    const char* tool = std::getenv("WAYLAND_TOKEN_GIVER");
    if (!tool || !*tool) return "WAYLAND_TOKEN_GIVER names no program";
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return "no socket pair";
    testsupport::SpawnRequest request;
    request.argv = {tool, kTitle};
    request.env = compositor.ClientEnvironment();
    request.extraFd = ends[1];
    child_ = testsupport::Spawn(request);
    ::close(ends[1]);
    control_ = ends[0];
    const std::string line = ReadLine();
    if (line.rfind("token ", 0) != 0) return "no token: " + line;
    token_ = line.substr(6);
    return "";
  }
  const std::string& token() const { return token_; }

  // Asks the compositor to activate the launcher's own window with the same
  // token; true once the compositor has handled it.
  bool ActivateItselfWithTheToken() {
    return ::send(control_, "activate\n", 9, MSG_NOSIGNAL) == 9 && ReadLine() == "activated";
  }

 private:
  std::string ReadLine() {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd readable{control_, POLLIN, 0};
      if (::poll(&readable, 1, 100) <= 0) continue;
      char c;
      if (::read(control_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return "(no answer) " + line;
  }

  testsupport::Child child_;
  int control_ = -1;
  std::string token_;
};

// A second start handed the token that the launcher got while it had the
// focus: with sway set to focus a window activated by a good token, the
// first window gets the focus, and the handed token is used up by it. A
// program that ignored the token (and asked only for one of its own, which
// this policy takes as well) would leave it good: the launcher's window,
// activated with it afterwards, would then take the focus, and this fails.
// The launcher uses it within seconds, well before a compositor lets a
// token expire.
TEST(SecondStart, WithTheLaunchersTokenFocusesTheFirstWindow) {
  WaylandRun s;
  if (std::string why = s.Start(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(s.MainWindowFocused()) << s.run.Stderr();
  ASSERT_TRUE(s.wayland.Command("focus_on_window_activation focus"));
  Launcher launcher;
  ASSERT_EQ(launcher.Start(s.wayland), "");
  const std::string launcherWindow = std::string("title=\"^") + Launcher::kTitle + "$\"";
  ASSERT_TRUE(s.wayland.MatchesWithin(launcherWindow + " con_id=__focused__", 60s));
  const std::string first = "pid=" + std::to_string(s.run.pid());

  EXPECT_TRUE(testsupport::OutputOf(SecondStartRequest(s, &launcher.token()), 60s).has_value())
      << "the second start did not end with 0";
  EXPECT_TRUE(s.wayland.MatchesWithin(first + " con_id=__focused__", 30s)) << s.run.Stderr();
  ASSERT_TRUE(launcher.ActivateItselfWithTheToken());
  EXPECT_TRUE(s.wayland.Matches(first + " con_id=__focused__"))
      << "the token handed over was still good afterwards: the program did not activate its window with it";
}

// --- Cache files of a killed run ------------------------------------------------

// The files of another user's instance that runs on the same settings
// folder (a shared "portable" one) stay.
TEST(LeftoverCache, AKilledRunsFilesGoAtTheNextStartAndAnotherInstancesStay) {
  WaylandRun s;
  if (std::string why = s.Start(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(s.MainWindowFocused()) << s.run.Stderr();
  ASSERT_TRUE(s.LoadIntoDeckA()) << s.run.Stderr();
  s.run.Signal(SIGKILL);
  ASSERT_EQ(s.run.Wait(), 128 + SIGKILL);
  ASSERT_EQ(s.run.CacheFiles().size(), 4u) << "a cache file, its peaks file and their records";

  const std::string cache = s.run.SettingsFile("cache/");
  platform::UsageRecord otherInstance(cache + ".in_use-4242");
  ASSERT_TRUE(otherInstance.Claimed());
  platform::MakeFolders(cache + "ee");
  const std::string othersFile = cache + "ee/00112233445566778899aabbccddeeff001122";
  ASSERT_TRUE(testsupport::WriteFileBytes(othersFile, "x"));
  ASSERT_TRUE(otherInstance.Add("ee/00112233445566778899aabbccddeeff001122"));
  const std::set<std::string> othersFiles = {cache + ".in_use-4242", othersFile};
  std::set<std::string> whileRunning = othersFiles;
  // The only file the new run adds before a load is its own record.
  whileRunning.insert(cache + platform::UsageRecord::NameForThisUser(".in_use-"));

  s.run.Start("", AlsaNullConfig(), s.wayland.ClientEnvironment());
  ASSERT_TRUE(s.MainWindowFocused()) << s.run.Stderr();
  EXPECT_TRUE(Within(60s, [&] { return CacheFilesOf(s.run) == whileRunning; })) << s.run.Stderr();
  ASSERT_TRUE(s.wayland.Press("ctrl+q"));
  EXPECT_EQ(s.run.Wait(), 0) << s.run.Stderr();
  EXPECT_EQ(CacheFilesOf(s.run), othersFiles);
}

}  // namespace
