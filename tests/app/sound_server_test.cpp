// The sound server behind ALSA's default device, as a DJ meets it: it dies
// while both decks play, it comes back, it runs with small periods. Each case
// runs the real program with its plug-ins as a child process, on an X server
// and a JACK server (dummy backend) of the test's own.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "sound_server_run.h"

namespace {

using namespace std::chrono_literals;
using testsupport::kAudiblePeak;
using testsupport::kProgramClient;
using testsupport::PressIn;
using testsupport::PressInMainWindow;
using testsupport::SoundServerRun;
using testsupport::WaitForWindow;
using testsupport::Within;
using testsupport::Xdotool;

// --- The server dies while both decks play ---------------------------------------

enum class End { kExitKey, kSigterm, kPreferencesRestart };

struct ServerDeath {
  int signal;
  const char* name;
};
struct EndPath {
  End end;
  const char* name;
};

const ServerDeath kDeaths[] = {{SIGKILL, "SIGKILL"}, {SIGTERM, "SIGTERM"}};
const EndPath kEnds[] = {
    {End::kExitKey, "ExitKey"}, {End::kSigterm, "Sigterm"}, {End::kPreferencesRestart, "PreferencesRestart"}};

void PrintTo(const ServerDeath& death, std::ostream* out) { *out << death.name; }
void PrintTo(const EndPath& end, std::ostream* out) { *out << end.name; }

class ServerDiesWhilePlaying : public ::testing::TestWithParam<std::tuple<ServerDeath, EndPath>> {};

// The user is told once that the output stopped; a playlist edit made then is
// kept; every end is a normal quit (exit 0, playlist and settings written,
// cache files gone); the preferences' stop and start bring the output back
// once the server is back.
TEST_P(ServerDiesWhilePlaying, TellsTheUserAndEndsLikeANormalQuit) {
  const auto [death, end] = GetParam();
  SoundServerRun s(256);
  if (std::string why = s.Start(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(s.PlayBothDecks()) << s.run.Stderr();
  // Nothing but ALSA's jack plugin is a client of the program's.
  EXPECT_FALSE(s.jack.HasClient("PortAudio"));

  s.jack.Kill(death.signal);
  // The plug-in sees the server's end of its connection close, and the main
  // window looks every half second; the limit leaves room for a loaded
  // machine.
  const std::optional<std::string> box = WaitForWindow(s.x.display(), "^Bransomelle error$", 5s);
  ASSERT_TRUE(box) << "no message box after the server died\n" << s.run.Stderr();
  PressIn(s.x.display(), *box, "Return");
  ASSERT_TRUE(Within(5s, [&] { return !WaitForWindow(s.x.display(), "^Bransomelle error$", 0s); }));
  // The edit after the kill: the first row, selected last, goes.
  ASSERT_TRUE(PressInMainWindow(s.x.display(), "Delete"));
  std::this_thread::sleep_for(500ms);

  switch (end.end) {
    case End::kExitKey:
      EXPECT_EQ(s.run.PressUntilEnded(s.x.display(), "ctrl+q"), 0) << s.run.Stderr();
      break;
    case End::kSigterm:
      s.run.Signal(SIGTERM);
      EXPECT_EQ(s.run.Wait(), 0) << s.run.Stderr();
      break;
    case End::kPreferencesRestart:
      ASSERT_EQ(s.jack.Start(), "");
      ASSERT_TRUE(s.RestartThroughPreferences()) << s.run.Stderr();
      EXPECT_TRUE(s.IsHeardAgain("ctrl+a shift+Left")) << "no sound after the restart\n" << s.run.Stderr();
      EXPECT_FALSE(WaitForWindow(s.x.display(), "^Bransomelle error$", 0s));
      EXPECT_EQ(s.run.PressUntilEnded(s.x.display(), "ctrl+q"), 0) << s.run.Stderr();
      break;
  }
  EXPECT_EQ(s.run.Stderr().find("Assertion"), std::string::npos) << s.run.Stderr();
  EXPECT_EQ(s.run.PlaylistTracks(), std::vector<std::string>{s.tracks[1]});
  EXPECT_EQ(s.run.GeometryKeysWritten(), 5);
  EXPECT_TRUE(s.run.CacheFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryDeathAndEnd, ServerDiesWhilePlaying,
                         ::testing::Combine(::testing::ValuesIn(kDeaths), ::testing::ValuesIn(kEnds)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// --- The server stalls and comes back --------------------------------------------

struct Stall {
  std::chrono::milliseconds time;
  const char* name;
};

const Stall kStalls[] = {{500ms, "HalfASecond"}, {3000ms, "ThreeSeconds"}};

void PrintTo(const Stall& stall, std::ostream* out) { *out << stall.name; }

class ServerStalls : public ::testing::TestWithParam<Stall> {};

constexpr int kServerPeriodFrames = 256;

// A server that stalls for a moment and comes back keeps its connection, so
// the output waits for it: no message box, the decks play on and are heard
// clean once it goes on, and the program never sends its last period over
// and over meanwhile.
TEST_P(ServerStalls, AreWaitedForAndLeaveNoRepeatedPeriodBehind) {
  const Stall& stall = GetParam();
  SoundServerRun s(kServerPeriodFrames);
  if (std::string why = s.Start(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(s.PlayBothDecks()) << s.run.Stderr();

  s.jack.Stall(stall.time);
  EXPECT_FALSE(WaitForWindow(s.x.display(), "^Bransomelle error$", 3s)) << s.run.Stderr();

  // Two seconds of what the program's ports carry now; one sample in ten of
  // a repeated block would be heard as a buzz.
  constexpr int kBuzzFrames = 4800;
  const std::vector<std::string> ports = s.jack.PortsOf(kProgramClient);
  const std::vector<int16_t> heard = ports.empty() ? std::vector<int16_t>{} : s.jack.Record(ports, 2.0);
  EXPECT_FALSE(testsupport::HoldsARepeatedBlock(heard, 2, kServerPeriodFrames, kBuzzFrames))
      << "the last period plays on after the stall";
  EXPECT_GT(testsupport::PeakOf(heard), kAudiblePeak) << "the decks stopped after the stall\n" << s.run.Stderr();
  EXPECT_EQ(s.run.PressUntilEnded(s.x.display(), "ctrl+q"), 0) << s.run.Stderr();
  EXPECT_TRUE(s.run.CacheFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Stalls, ServerStalls, ::testing::ValuesIn(kStalls),
                         [](const auto& info) { return std::string(info.param.name); });

// A server that stalls and does not come back is given up after a while, and
// holds nothing: the program ends as it always does, without waiting for the
// server to answer.
TEST(ServerStallsUntilTheQuit, TheQuitDoesNotWaitForIt) {
  SoundServerRun s(kServerPeriodFrames);
  if (std::string why = s.Start(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(s.PlayBothDecks()) << s.run.Stderr();
  s.jack.Pause();
  // The output waits ten seconds for a server that keeps its connection.
  const std::optional<std::string> box = WaitForWindow(s.x.display(), "^Bransomelle error$", 25s);
  ASSERT_TRUE(box) << s.run.Stderr();
  PressIn(s.x.display(), *box, "Return");
  EXPECT_EQ(s.run.PressUntilEnded(s.x.display(), "ctrl+q"), 0) << s.run.Stderr();
  EXPECT_EQ(s.run.PlaylistTracks(), s.tracks);
  EXPECT_EQ(s.run.GeometryKeysWritten(), 5);
  EXPECT_TRUE(s.run.CacheFiles().empty());
}

// --- Small server periods --------------------------------------------------------

class SmallServerPeriods : public ::testing::TestWithParam<int> {};

// The output opens with no message box, and both decks are heard.
TEST_P(SmallServerPeriods, OpensAndPlays) {
  SoundServerRun s(GetParam());
  if (std::string why = s.Start(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(WaitForWindow(s.x.display(), "^Bransomelle$")) << s.run.Stderr();
  EXPECT_FALSE(WaitForWindow(s.x.display(), "^Bransomelle error$", 2s)) << s.run.Stderr();
  EXPECT_TRUE(s.PlayBothDecks()) << s.run.Stderr();
  EXPECT_EQ(s.run.PressUntilEnded(s.x.display(), "ctrl+q"), 0) << s.run.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Frames, SmallServerPeriods, ::testing::Values(64, 128),
                         [](const auto& info) { return std::to_string(info.param) + "Frames"; });

}  // namespace
