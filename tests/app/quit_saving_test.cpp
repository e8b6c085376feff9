// What the end of a run saves, on the real program with its plug-ins, as a
// child process under an X server of the test's own: an automatic playlist
// that cannot be saved is named in a box at quit (and a signal never waits on
// that box), a quit during a long folder add ends the add at once and keeps
// the rows read so far, a playlist that cannot be loaded among several
// leaves a box that takes its answer, after which the program quits, and a
// settings folder that the start named as unusable is not named again. A
// box cut short by a signal or a lost display leaves no unsaved file unnamed,
// and a lost display at a load failure's box still ends the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "playlist/playlist_columns.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_rows.h"
#include "support/media_fixtures.h"
#include "support/program_run/program_run.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace {

using testsupport::AlsaNullConfig;
using testsupport::kSeedTrack;
using testsupport::OpenFromMainWindow;
using testsupport::PressIn;
using testsupport::ProgramRun;
using testsupport::WaitForWindow;
using testsupport::Xdotool;
using testsupport::XServer;

constexpr char kBoxTitle[] = "^Bransomelle error$";
constexpr char kProgressTitle[] = "^File progress$";

bool IsShown(const std::string& display, const std::string& title) {
  std::optional<std::string> found = Xdotool(display, {"search", "--onlyvisible", "--name", title});
  return found && !found->empty();
}

bool GoneWithin(const std::string& display, const std::string& title, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (IsShown(display, title)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// --- An automatic playlist that cannot be saved ---------------------------------

enum class End { kExitKey, kSignal, kSignalAtTheBox, kDisplayGoesAtTheBox };

// How a run ends, by name.
struct EndCase {
  const char* name;
  End end;
};

const EndCase kUnsavableCases[] = {
    {"ExitKeyShowsTheBoxUntilAnswered", End::kExitKey},
    {"SignalShowsNoBox", End::kSignal},
    {"SignalWhileTheBoxShowsClosesIt", End::kSignalAtTheBox},
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class UnsavableAutomaticPlaylist : public ::testing::TestWithParam<EndCase> {};

// A folder in place of bransomelle.epl fails the save for root too.
TEST_P(UnsavableAutomaticPlaylist, IsNamedAtQuitWithoutHoldingASignal) {
  const EndCase& c = GetParam();
  XServer x;
  if (std::string why = x.Start(); !why.empty()) GTEST_SKIP() << why;
  ProgramRun run;
  const std::string playlist = run.SettingsFile("bransomelle.epl");
  ASSERT_EQ(::unlink(playlist.c_str()), 0);
  ASSERT_EQ(::mkdir(playlist.c_str(), 0755), 0);
  run.Start(x.display(), AlsaNullConfig());
  std::optional<std::string> mainWindow = WaitForWindow(x.display(), "^Bransomelle$");
  ASSERT_TRUE(mainWindow) << run.Stderr();

  if (c.end == End::kSignal) {
    run.Signal(SIGTERM);
  } else {
    ASSERT_TRUE(PressIn(x.display(), *mainWindow, "ctrl+q"));
    std::optional<std::string> box = WaitForWindow(x.display(), kBoxTitle);
    ASSERT_TRUE(box) << run.Stderr();
    EXPECT_FALSE(run.EndedWithin(std::chrono::milliseconds(500))) << "the box waits for its answer";
    if (c.end == End::kSignalAtTheBox) {
      run.Signal(SIGTERM);
    } else {
      ASSERT_TRUE(PressIn(x.display(), *box, "Return"));
    }
  }
  EXPECT_EQ(run.Wait(), 0) << run.Stderr();
  const std::string told = "Bransomelle was unable to save:\n" + playlist + "\n\nIs a directory";
  EXPECT_EQ(run.Stderr().find(told) != std::string::npos, c.end == End::kSignal) << run.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Ends, UnsavableAutomaticPlaylist, ::testing::ValuesIn(kUnsavableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Two files that cannot be saved, the quit's first box cut short -------------

const EndCase kCutShortCases[] = {
    {"DisplayGoes", End::kDisplayGoesAtTheBox},
    {"Signal", End::kSignalAtTheBox},
};

class TwoUnsavableFiles : public ::testing::TestWithParam<EndCase> {};

// The automatic playlist and the settings file turn into folders during the
// run. The quit's first box, the playlist's, goes without an answer: the
// settings file, whose box never came, is named on standard error, and once
// the display has gone the playlist too, whose box nobody could answer.
TEST_P(TwoUnsavableFiles, WhatNoBoxToldIsNamedOnStandardError) {
  const EndCase& c = GetParam();
  XServer x;
  if (std::string why = x.Start(); !why.empty()) GTEST_SKIP() << why;
  ProgramRun run;
  run.Start(x.display(), AlsaNullConfig());
  std::optional<std::string> mainWindow = WaitForWindow(x.display(), "^Bransomelle$");
  ASSERT_TRUE(mainWindow) << run.Stderr();
  const std::string playlist = run.SettingsFile("bransomelle.epl");
  const std::string settings = run.SettingsFile("bransomelle.ini");
  for (const std::string& file : {playlist, settings}) {
    ASSERT_EQ(::unlink(file.c_str()), 0) << file;
    ASSERT_EQ(::mkdir(file.c_str(), 0755), 0) << file;
  }

  ASSERT_TRUE(PressIn(x.display(), *mainWindow, "ctrl+q"));
  ASSERT_TRUE(WaitForWindow(x.display(), kBoxTitle)) << run.Stderr();
  if (c.end == End::kDisplayGoesAtTheBox) {
    x.Kill();
  } else {
    run.Signal(SIGTERM);
  }
  EXPECT_EQ(run.Wait(), 0) << run.Stderr();
  const std::string output = run.Stderr();
  auto named = [&output](const std::string& path) {
    return output.find("Bransomelle error: Bransomelle was unable to save:\n" + path + "\n\n") !=
           std::string::npos;
  };
  EXPECT_TRUE(named(settings)) << output;
  EXPECT_EQ(named(playlist), c.end == End::kDisplayGoesAtTheBox) << output;
}

INSTANTIATE_TEST_SUITE_P(Ends, TwoUnsavableFiles, ::testing::ValuesIn(kCutShortCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A settings folder that is a file --------------------------------------------

const EndCase kUnusableFolderCases[] = {
    {"ExitKey", End::kExitKey},
    {"Signal", End::kSignal},
};

class UnusableSettingsFolder : public ::testing::TestWithParam<EndCase> {};

// The start names the folder in a box; the quit, whichever way it comes,
// names neither the settings file nor the automatic playlist in it.
TEST_P(UnusableSettingsFolder, IsNamedOnceInAll) {
  const EndCase& c = GetParam();
  XServer x;
  if (std::string why = x.Start(); !why.empty()) GTEST_SKIP() << why;
  ProgramRun run;
  const std::string config = run.dir().File("unusable");
  ASSERT_EQ(::mkdir(config.c_str(), 0755), 0);
  ASSERT_TRUE(testsupport::WriteFileBytes(config + "/Bransomelle", "a file"));
  run.Start(x.display(), AlsaNullConfig(), {"XDG_CONFIG_HOME=" + config});
  std::optional<std::string> box = WaitForWindow(x.display(), kBoxTitle);
  ASSERT_TRUE(box) << run.Stderr();
  ASSERT_TRUE(PressIn(x.display(), *box, "Return"));
  std::optional<std::string> mainWindow = WaitForWindow(x.display(), "^Bransomelle$");
  ASSERT_TRUE(mainWindow) << run.Stderr();

  int boxesAtQuit = 0;
  std::optional<int> code;
  if (c.end == End::kSignal) {
    run.Signal(SIGTERM);
    code = run.Wait();
  } else {
    ASSERT_TRUE(PressIn(x.display(), *mainWindow, "ctrl+q"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(code = run.EndedWithin(std::chrono::milliseconds(200))) &&
           std::chrono::steady_clock::now() < deadline) {
      if (std::optional<std::string> atQuit =
              WaitForWindow(x.display(), kBoxTitle, std::chrono::milliseconds(200))) {
        ++boxesAtQuit;
        PressIn(x.display(), *atQuit, "Return");
        GoneWithin(x.display(), kBoxTitle, std::chrono::seconds(10));
      }
    }
  }
  EXPECT_EQ(code, 0) << run.Stderr();
  EXPECT_EQ(boxesAtQuit, 0);
  EXPECT_EQ(run.Stderr().find("unable to save"), std::string::npos) << run.Stderr();
  EXPECT_EQ(testsupport::ReadFileBytes(config + "/Bransomelle"), "a file");
}

INSTANTIATE_TEST_SUITE_P(Ends, UnusableSettingsFolder, ::testing::ValuesIn(kUnusableFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Quit while a long folder add runs ------------------------------------------

constexpr int kFolderFiles = 20000;

std::string TrackName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "t%05d.flac", number);
  return name;
}

// Whether the process has a file of the folder open: the add has begun
// reading tags, past the scan (a cancelled scan adds nothing).
bool ReadsFrom(pid_t pid, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::string& fd : testsupport::SortedNamesIn(fds)) {
    char target[4096];
    const ssize_t length = ::readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
    if (length > 0 && std::string(target, static_cast<size_t>(length)).rfind(folder + "/", 0) == 0)
      return true;
  }
  return false;
}

// Ctrl+Q in the progress window ends the program long before the add would
// have ended; the automatic playlist holds the seed and then the folder's
// first files in their order, as far as the add had come.
TEST(QuitDuringAFolderAdd, EndsTheAddAndKeepsTheRowsReadSoFar) {
  XServer x;
  if (std::string why = x.Start(); !why.empty()) GTEST_SKIP() << why;
  ProgramRun run;
  const std::string folder = run.dir().File("music");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  testsupport::MediaSpec spec;
  spec.seconds = 0.1;
  std::string error;
  ASSERT_TRUE(testsupport::WriteMediaFile(run.dir().File("one.flac"), spec, &error)) << error;
  for (int number = 0; number < kFolderFiles; ++number)
    ASSERT_EQ(::link(run.dir().File("one.flac").c_str(), (folder + "/" + TrackName(number)).c_str()), 0);

  run.Start(x.display(), AlsaNullConfig());
  ASSERT_TRUE(OpenFromMainWindow(x.display(), "ctrl+shift+f", "^Add folder$")) << run.Stderr();
  std::optional<std::string> chooser = WaitForWindow(x.display(), "^Add folder$");
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(testsupport::TypeIn(x.display(), *chooser, folder));
  ASSERT_TRUE(PressIn(x.display(), *chooser, "Return"));
  std::optional<std::string> progress = WaitForWindow(x.display(), "^File progress$");
  ASSERT_TRUE(progress) << run.Stderr();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!ReadsFrom(run.pid(), folder) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  ASSERT_TRUE(PressIn(x.display(), *progress, "ctrl+q"));
  EXPECT_EQ(run.Wait(), 0) << run.Stderr();

  const std::vector<std::string> tracks = run.PlaylistTracks();
  ASSERT_GE(tracks.size(), 2u) << "the rows read before the quit are kept";
  EXPECT_LT(tracks.size(), static_cast<size_t>(kFolderFiles + 1)) << "the add was cut short";
  EXPECT_EQ(tracks.front(), kSeedTrack);
  for (size_t row = 1; row < tracks.size(); ++row) {
    ASSERT_EQ(tracks[row], folder + "/" + TrackName(static_cast<int>(row - 1))) << row;
  }
}

// --- Several playlists, the middle one no playlist -----------------------------

struct LoadFailureCase {
  const char* name;
  // Rows of the first playlist: a long one is still being read when the
  // progress window opens, so that the box comes over that window.
  int firstRows;
  bool progressFirst;
};

const LoadFailureCase kLoadFailureCases[] = {
    {"BoxBeforeTheProgressWindow", 3, false},
    {"BoxOverTheProgressWindow", 100000, true},
};

void PrintTo(const LoadFailureCase& c, std::ostream* out) { *out << c.name; }

std::string TrackOfFirstList(int row) { return "/music/first/" + std::to_string(row) + ".flac"; }

bool WritePlaylist(const std::string& path, int rows, std::string (*track)(int)) {
  playlist::PlaylistRows list;
  for (int row = 0; row < rows; ++row) {
    const int index = list.InsertRow(-1, "FLAC", 0);
    list.SetCell(index, playlist::kColumnFilePath, track(row));
  }
  return playlist::SavePlaylist(list, path);
}

enum class FirstWindow { kNeither, kBox, kProgress };

// Which of the load failure's box and File progress opened first, once
// either shows within the time. The main window opens File progress only
// while no box waits for its answer, and the task that shows the box keeps
// it open until the box is answered: a File progress that shows came first,
// with the box over it or not. Each poll looks at the box before File
// progress, so a box seen with no File progress after it came first; looked
// at the other way round, the two could open between the looks and the box
// would be taken for the first.
FirstWindow FirstOfBoxAndProgress(const std::string& display) {
  const auto deadline = std::chrono::steady_clock::now() + testsupport::kWindowWait;
  while (std::chrono::steady_clock::now() < deadline) {
    const bool box = IsShown(display, kBoxTitle);
    if (IsShown(display, kProgressTitle)) return FirstWindow::kProgress;
    if (box) return FirstWindow::kBox;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return FirstWindow::kNeither;
}

// A window's values as xdotool's --shell output gives them ("WIDTH=355").
std::optional<int> ShellValue(const std::string& shell, const std::string& name) {
  std::istringstream lines(shell);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(name + "=", 0) == 0) return std::stoi(line.substr(name.size() + 1));
  return std::nullopt;
}

// Clicks the middle of a box's only button, OK, which the box's layout puts
// in its lower right corner; empty once the click went down over the box,
// else where it went. The pointer is moved first and looked at before the
// button goes down, so a click that missed the box is told from a box that
// missed the click.
std::string ClickOk(const std::string& display, const std::string& box) {
  const std::optional<std::string> shape = Xdotool(display, {"getwindowgeometry", "--shell", box});
  const std::optional<int> width = shape ? ShellValue(*shape, "WIDTH") : std::nullopt;
  const std::optional<int> height = shape ? ShellValue(*shape, "HEIGHT") : std::nullopt;
  if (!width || !height) return "the box has no geometry";
  if (!Xdotool(display, {"mousemove", "--sync", "--window", box, std::to_string(*width - 52),
                         std::to_string(*height - 25)}))
    return "the pointer did not move";
  const std::optional<std::string> pointer = Xdotool(display, {"getmouselocation", "--shell"});
  const std::optional<int> under = pointer ? ShellValue(*pointer, "WINDOW") : std::nullopt;
  if (!under || std::to_string(*under) != box)
    return "the pointer is over window " + (under ? std::to_string(*under) : "?") + ", not the box " + box;
  return Xdotool(display, {"click", "1"}) ? "" : "the click was not sent";
}

std::string RandomBytes() {
  std::mt19937 noise(28);
  std::string bytes(4096, '\0');
  for (char& byte : bytes) byte = static_cast<char>(noise());
  return bytes;
}

// Load playlist, with the files chosen in this order, until the box that
// names the bad one shows; its window, or nothing (the failure is added).
// With progressFirst the progress window must have shown before it. The
// chooser hands over the files typed into it, and where its list of the
// folder has them selected it hands over that selection, whose order can be
// the list's order of names; the tests name their files so that the two
// orders agree, and the rows that count are those of the files before the
// bad one either way.
std::optional<std::string> LoadPlaylistsUntilTheBox(const std::string& display, const ProgramRun& run,
                                                    const std::vector<std::string>& files,
                                                    bool progressFirst) {
  if (!OpenFromMainWindow(display, "ctrl+l", "^Load playlist$")) {
    ADD_FAILURE() << "no chooser\n" << run.Stderr();
    return std::nullopt;
  }
  std::optional<std::string> chooser = WaitForWindow(display, "^Load playlist$");
  std::string typed;
  for (const std::string& file : files) typed += (typed.empty() ? "\"" : " \"") + file + "\"";
  if (!chooser || !testsupport::TypeIn(display, *chooser, typed) || !PressIn(display, *chooser, "Return")) {
    ADD_FAILURE() << "the chooser took no files";
    return std::nullopt;
  }
  const FirstWindow first = FirstOfBoxAndProgress(display);
  if (first == FirstWindow::kNeither || (progressFirst && first != FirstWindow::kProgress)) {
    ADD_FAILURE() << (first == FirstWindow::kNeither
                          ? "neither the box nor the progress window showed"
                          : "the first playlist was read before the progress window opened")
                  << "\n"
                  << run.Stderr();
    return std::nullopt;
  }
  std::optional<std::string> box = WaitForWindow(display, kBoxTitle);
  if (!box) ADD_FAILURE() << "no box\n" << run.Stderr();
  return box;
}

class SeveralPlaylistsWithABadOne : public ::testing::TestWithParam<LoadFailureCase> {};

// Load playlist with three files chosen, the second random bytes: the box
// that names it closes with a click on OK, the rest is not read, and Ctrl+Q
// then ends the program with the rows of the first file kept.
TEST_P(SeveralPlaylistsWithABadOne, TheBoxTakesAClickAndTheProgramQuits) {
  const LoadFailureCase& c = GetParam();
  XServer x;
  if (std::string why = x.Start(); !why.empty()) GTEST_SKIP() << why;
  ProgramRun run;
  const std::string folder = run.dir().File("lists");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_TRUE(WritePlaylist(folder + "/1-first.bpl", c.firstRows, TrackOfFirstList));
  ASSERT_TRUE(WritePlaylist(folder + "/3-third.bpl", 2,
                            [](int row) { return "/music/third/" + std::to_string(row); }));
  ASSERT_TRUE(testsupport::WriteFileBytes(folder + "/2-random.bpl", RandomBytes()));

  run.Start(x.display(), AlsaNullConfig());
  std::optional<std::string> box = LoadPlaylistsUntilTheBox(
      x.display(), run, {folder + "/1-first.bpl", folder + "/2-random.bpl", folder + "/3-third.bpl"},
      c.progressFirst);
  ASSERT_TRUE(box);
  // Ticks of the main window's timers run inside the box's loop meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  ASSERT_EQ(ClickOk(x.display(), *box), "");
  ASSERT_TRUE(GoneWithin(x.display(), kBoxTitle, std::chrono::seconds(10))) << "the box took no answer";
  EXPECT_TRUE(GoneWithin(x.display(), kProgressTitle, std::chrono::seconds(10))) << "the load has ended";
  EXPECT_EQ(run.PressUntilEnded(x.display(), "ctrl+q"), 0) << run.Stderr();

  const std::vector<std::string> tracks = run.PlaylistTracks();
  ASSERT_EQ(tracks.size(), static_cast<size_t>(c.firstRows)) << "the first file's rows, and no other";
  EXPECT_EQ(tracks.front(), TrackOfFirstList(0));
  EXPECT_EQ(tracks.back(), TrackOfFirstList(c.firstRows - 1));
}

INSTANTIATE_TEST_SUITE_P(Orders, SeveralPlaylistsWithABadOne, ::testing::ValuesIn(kLoadFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The display goes while a load failure's box is up ------------------------

struct LostAtTheBoxCase {
  const char* name;
  // Rows of a good playlist chosen before the bad one; with 0 the bad one is
  // chosen alone. A long one keeps the progress window up under the box. The
  // main window opens that window on a tick of its 50 ms timer, so the read
  // must outlast a tick on a fast machine. Measured on the release build:
  // 60,000 rows are read in about 180 ms and 20,000 in about 55, and with
  // 10,000 the box came first in about half the runs. More rows only make
  // every build slower to end and to start again.
  int firstRows;
};

const LostAtTheBoxCase kLostAtTheBoxCases[] = {
    {"BadFileAlone", 0},
    {"OverTheProgressWindow", 60000},
};

// Catches a program that never ends, not a slow one: the sanitizer build on
// a busy machine takes seconds where the release build takes a fraction of
// one, so how soon it ends is not this test's to judge.
constexpr auto kEndAfterTheDisplayGoes = std::chrono::seconds(60);

void PrintTo(const LostAtTheBoxCase& c, std::ostream* out) { *out << c.name; }

class DisplayGoesAtALoadFailureBox : public ::testing::TestWithParam<LostAtTheBoxCase> {};

// The file tasks thread waits for an answer to the box that can never come:
// the program ends all the same, at once, with the rows it had, and leaves
// the settings folder to the next start, which shows its window.
TEST_P(DisplayGoesAtALoadFailureBox, EndsTheRunAndTheNextStartShowsItsWindow) {
  const LostAtTheBoxCase& c = GetParam();
  XServer x;
  if (std::string why = x.Start(); !why.empty()) GTEST_SKIP() << why;
  ProgramRun run;
  const std::string folder = run.dir().File("lists");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  std::vector<std::string> files;
  if (c.firstRows > 0) {
    ASSERT_TRUE(WritePlaylist(folder + "/1-first.bpl", c.firstRows, TrackOfFirstList));
    files.push_back(folder + "/1-first.bpl");
  }
  ASSERT_TRUE(testsupport::WriteFileBytes(folder + "/2-bad.bpl", RandomBytes()));
  files.push_back(folder + "/2-bad.bpl");

  run.Start(x.display(), AlsaNullConfig());
  ASSERT_TRUE(LoadPlaylistsUntilTheBox(x.display(), run, files, /*progressFirst=*/c.firstRows > 0));
  x.Kill();
  const std::optional<int> code = run.EndedWithin(kEndAfterTheDisplayGoes);
  ASSERT_TRUE(code) << "still running " << kEndAfterTheDisplayGoes.count() << " s after the display went\n"
                    << run.Stderr();
  EXPECT_EQ(*code, 0) << run.Stderr();
  const std::vector<std::string> tracks = run.PlaylistTracks();
  if (c.firstRows == 0) {
    EXPECT_EQ(tracks, std::vector<std::string>{kSeedTrack});
  } else {
    ASSERT_EQ(tracks.size(), static_cast<size_t>(c.firstRows));
    EXPECT_EQ(tracks.back(), TrackOfFirstList(c.firstRows - 1));
  }

  XServer next;
  ASSERT_EQ(next.Start(), "");
  run.Start(next.display(), AlsaNullConfig());
  EXPECT_TRUE(WaitForWindow(next.display(), "^Bransomelle$")) << "the next start shows nothing\n"
                                                              << run.Stderr();
  EXPECT_EQ(run.PressUntilEnded(next.display(), "ctrl+q"), 0) << run.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Boxes, DisplayGoesAtALoadFailureBox, ::testing::ValuesIn(kLostAtTheBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
