// The ends of a run that do not come from the Exit command: a termination
// signal while a modal window is open, and the loss of the display. Each is
// checked on the real program with its plug-ins, as a child process under an
// X server of the test's own (Xvfb), with real choosers and message boxes.
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "support/program_run/program_run.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace {

using testsupport::AlsaNullConfig;
using testsupport::kSeedTrack;
using testsupport::OpenFromMainWindow;
using testsupport::ProgramRun;
using testsupport::ReadFileBytes;
using testsupport::WaitForWindow;
using testsupport::XServer;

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
