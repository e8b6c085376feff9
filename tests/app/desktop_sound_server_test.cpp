// The program on a desktop whose ALSA default device is a sound server's
// ALSA plug-in, PulseAudio's or PipeWire's, each a private server of the
// test's own with a null sink whose monitor the test records: the sound is
// whole, a server that pauses is waited for, a server that dies is told.
#include "support/desktop_sound_server/desktop_sound_server.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "sound_server_run.h"
#include "support/desktop_sound_server/sound_recording.h"
#include "support/process_cpu.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DesktopSoundServer;
using testsupport::kAudiblePeak;
using testsupport::PressIn;
using testsupport::PressInMainWindow;
using testsupport::SoundServerKind;
using testsupport::WaitForWindow;
using testsupport::Within;

constexpr int kRate = 48000;
constexpr double kToneHz = 440.0;
// The most a thread of the program may take once the output has stopped: a
// thread that spins on a lost server takes most of a core, while the
// program's own take a few per cent with the decks standing (the deck worker
// still wakes every millisecond). The margin is for a busy machine and the
// sanitizer build, so that only a spin fails the test.
constexpr double kStoppedThreadLimit = 25.0;

struct DesktopRun {
  explicit DesktopRun(SoundServerKind kind) : server(kind) {}

  // outputRate: the output's "wo_samplerate", 0 for the default.
  std::string Start(int outputRate = 0) {
    if (std::string why = StartServers(); !why.empty()) return why;
    return StartProgram(outputRate);
  }
  std::string StartServers() {
    if (std::string why = x.Start(); !why.empty()) return why;
    return server.Start();
  }
  std::string StartProgram(int outputRate = 0) {
    testsupport::MediaSpec spec;
    spec.seconds = 30.0;
    spec.frequenciesHz = {kToneHz};
    for (const char* name : {"a.flac", "b.flac"}) {
      tracks.push_back(run.dir().File(name));
      if (!testsupport::WriteMediaFile(tracks.back(), spec)) return "the fixture tracks could not be made";
    }
    run.SeedPlaylist(tracks);
    if (outputRate > 0)
      testsupport::WriteFileBytes(run.SettingsFile("bransomelle_wave.ini"),
                                  "[bransomelle_wave]\nwo_samplerate=" + std::to_string(outputRate) + "\n");
    run.Start(x.display(), server.AlsaConfigPath(), server.ClientEnvironment());
    return "";
  }
  bool PlayDeckA() {
    return testsupport::LoadUntilInDecks(x, run, "Down shift+Left", 1) && PressInMainWindow(x.display(), "d");
  }
  // Whether a second of the sink's monitor carries the program's sound.
  bool Heard() {
    return Within(10s, [&] {
      if (!server.StartRecording()) return false;
      std::this_thread::sleep_for(1s);
      lastPeak = testsupport::PeakOf(server.StopRecording());
      return lastPeak > kAudiblePeak;
    });
  }
  // What the last look found, for a failure's message.
  std::string Looked() {
    return "last peak heard " + std::to_string(lastPeak) +
           (BoxShown() ? ", message box up\n" : ", no message box\n") + run.Stderr();
  }
  bool BoxShown(std::chrono::milliseconds wait = 0ms) {
    return WaitForWindow(x.display(), "^Bransomelle error$", wait).has_value();
  }
  // The program's exit code after the quit key; a message box still up (a
  // failed case) is answered first, since it holds the main window's keys.
  int Quit() {
    if (const auto box = WaitForWindow(x.display(), "^Bransomelle error$", 0s))
      PressIn(x.display(), *box, "Return");
    return run.PressUntilEnded(x.display(), "ctrl+q");
  }
  // The preferences' stop and start of the audio system, then deck A loaded
  // and played again (the stop ejected both decks): "" once it is heard,
  // else the step that failed.
  std::string RestartThroughPreferences() {
    if (!PressInMainWindow(x.display(), "ctrl+p")) return "no main window for the preferences key";
    if (const auto question = WaitForWindow(x.display(), "^Preferences$", 2s))
      PressIn(x.display(), *question, "y");
    const auto preferences = WaitForWindow(x.display(), "^Bransomelle preferences$");
    if (!preferences || !PressIn(x.display(), *preferences, "Escape")) return "the preferences did not open";
    if (!Within(10s, [&] { return !WaitForWindow(x.display(), "^Bransomelle preferences$", 0s); }))
      return "the preferences did not close";
    if (!testsupport::LoadUntilInDecks(x, run, "shift+Left", 1)) return "deck A did not load";
    if (!PressInMainWindow(x.display(), "d")) return "the play key was not pressed";
    if (!Heard()) return "not heard: " + Looked();
    return "";
  }
  // How many lines the program wrote to stderr from the byte offset on, and
  // how often the most repeated of them stands there.
  std::pair<size_t, size_t> LinesAndMostRepeatedSince(size_t offset) const {
    const std::string written = run.Stderr();
    std::istringstream lines(offset < written.size() ? written.substr(offset) : "");
    std::vector<std::string> seen;
    std::vector<size_t> counts;
    size_t most = 0;
    size_t total = 0;
    for (std::string line; std::getline(lines, line); ++total) {
      size_t i = 0;
      while (i < seen.size() && seen[i] != line) ++i;
      if (i == seen.size()) {
        seen.push_back(line);
        counts.push_back(0);
      }
      most = std::max(most, ++counts[i]);
    }
    return {total, most};
  }

  testsupport::XServer x;
  DesktopSoundServer server;
  testsupport::ProgramRun run;
  std::vector<std::string> tracks;
  double lastPeak = -1.0;
};

std::string ParamName(const ::testing::TestParamInfo<SoundServerKind>& info) {
  return testsupport::SoundServerName(info.param);
}

class DesktopSoundServerTest : public ::testing::TestWithParam<SoundServerKind> {};

using ServerAndRate = std::tuple<SoundServerKind, int>;
class DesktopSoundWholeTest : public ::testing::TestWithParam<ServerAndRate> {};

// One cycle of the private server's graph: 512 frames at its 48 kHz.
constexpr double kServerCycleMs = 512 * 1000.0 / kRate;
// A hole shows as steps into and out of it, next to its edges.
constexpr double kHoleEdgeSeconds = 0.002;

// The sound goes on to the recording's end. Its start may come late: the
// recorder itself starts late on a busy machine, or hands over quiet first.
bool SoundsThroughout(const testsupport::ToneFaults& faults) {
  return faults.soundSeconds > 5.0 && faults.quietAtEndSeconds < 0.5;
}

bool IsClean(const testsupport::ToneFaults& faults) {
  return SoundsThroughout(faults) && faults.silences == 0 && faults.discontinuities == 0;
}

// Whether a recording's only fault is one hole no longer than one server
// cycle, with no step but those at its two edges: a cycle the server lost on
// its own, as it now and then does for mpv through the same device too.
bool IsOneLostServerCycle(const testsupport::ToneFaults& faults) {
  if (!SoundsThroughout(faults) || faults.silences != 1 || faults.silenceSpans.size() != 1) return false;
  const testsupport::ToneFaults::Silence& hole = faults.silenceSpans.front();
  // The quiet run may take in a sample or two of the tone's own crossings.
  if (hole.ms > kServerCycleMs + 0.1) return false;
  if (faults.discontinuities != static_cast<int>(faults.discontinuitySeconds.size())) return false;
  const double holeEnd = hole.atSeconds + hole.ms / 1000.0;
  return std::all_of(faults.discontinuitySeconds.begin(), faults.discontinuitySeconds.end(), [&](double at) {
    return std::abs(at - hole.atSeconds) <= kHoleEdgeSeconds || std::abs(at - holeEnd) <= kHoleEdgeSeconds;
  });
}

// Ten seconds of deck A, as the monitor of the server's sink records them:
// no message box, no stop, no silence of 10 ms, no step a sine cannot make;
// at the sink's rate and at one the server converts; the recorder's own
// first cycle is not part of it. The first recording may hold one lost
// server cycle and nothing else; then a second of ten seconds must be
// clean. Anything more in the first fails at once: two short holes, a
// longer one, or a step away from a hole's edges. A fault of the
// program's own (a buffer too small, a late refill) shows as more than that:
// two holes of one cycle each, put into the first recording, fail it.
TEST_P(DesktopSoundWholeTest, DeckAIsHeardWhole) {
  DesktopRun s(std::get<0>(GetParam()));
  if (std::string why = s.Start(std::get<1>(GetParam())); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(s.PlayDeckA()) << s.run.Stderr();
  ASSERT_TRUE(s.Heard()) << s.Looked();
  const auto record = [&](int recording) {
    EXPECT_TRUE(s.server.StartRecording());
    std::this_thread::sleep_for(10s);
    const testsupport::ToneFaults faults =
        testsupport::FindToneFaults(s.server.StopRecording(), 2, kRate, kToneHz, 10.0);
    RecordProperty("recording_" + std::to_string(recording), Describe(faults));
    return faults;
  };
  const testsupport::ToneFaults first = record(1);
  if (!IsClean(first)) {
    EXPECT_TRUE(IsOneLostServerCycle(first))
        << "the first recording holds more than one lost server cycle, or too little sound: "
        << Describe(first);
    if (IsOneLostServerCycle(first)) {
      const testsupport::ToneFaults second = record(2);
      EXPECT_TRUE(IsClean(second)) << "first: " << Describe(first) << "\nsecond: " << Describe(second);
    }
  }
  EXPECT_FALSE(s.BoxShown()) << s.run.Stderr();
  EXPECT_EQ(s.Quit(), 0) << s.run.Stderr();
}

// A server stopped for three seconds gets no box, and its sound comes back
// by itself once it goes on; a preferences cycle afterwards plays too.
TEST_P(DesktopSoundServerTest, AServerThatPausesIsWaitedFor) {
  DesktopRun s(GetParam());
  if (std::string why = s.Start(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(s.PlayDeckA()) << s.run.Stderr();
  ASSERT_TRUE(s.Heard()) << s.Looked();
  s.server.Pause();
  std::this_thread::sleep_for(3s);
  s.server.Resume();
  EXPECT_TRUE(s.Heard()) << "no sound after the server went on: " << s.Looked();
  EXPECT_FALSE(s.BoxShown()) << s.run.Stderr();
  EXPECT_EQ(s.RestartThroughPreferences(), "");
  EXPECT_FALSE(s.BoxShown()) << s.run.Stderr();
  EXPECT_EQ(s.Quit(), 0) << s.run.Stderr();
}

// A server that does not answer while the output opens and asks for its
// first periods, and answers three seconds later, gets no box either, and
// the program plays.
TEST_P(DesktopSoundServerTest, AServerPausedAtStartUpIsWaitedFor) {
  DesktopRun s(GetParam());
  if (std::string why = s.StartServers(); !why.empty()) GTEST_SKIP() << why;
  s.server.Pause();
  ASSERT_EQ(s.StartProgram(), "");
  std::this_thread::sleep_for(3s);
  s.server.Resume();
  ASSERT_TRUE(s.PlayDeckA()) << s.run.Stderr();
  EXPECT_TRUE(s.Heard()) << s.Looked();
  EXPECT_FALSE(s.BoxShown()) << s.run.Stderr();
  EXPECT_EQ(s.Quit(), 0) << s.run.Stderr();
}

// A server killed while deck A plays gets the box, and the output does not
// fill stderr meanwhile; once the server is back, one preferences cycle
// brings the sound.
TEST_P(DesktopSoundServerTest, AServerThatDiesIsToldAndComesBackInOneCycle) {
  DesktopRun s(GetParam());
  if (std::string why = s.Start(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(s.PlayDeckA()) << s.run.Stderr();
  ASSERT_TRUE(s.Heard()) << s.Looked();
  const size_t stderrBefore = s.run.Stderr().size();
  const auto killedAt = std::chrono::steady_clock::now();
  s.server.Kill(SIGKILL);
  const auto box = WaitForWindow(s.x.display(), "^Bransomelle error$", 10s);
  ASSERT_TRUE(box) << "no message box after the server died\n" << s.run.Stderr();
  // For the record (XML output): how long the box took, polls included.
  RecordProperty("box_after_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      std::chrono::steady_clock::now() - killedAt)
                                                      .count()));
  PressIn(s.x.display(), *box, "Return");
  // Nothing is left spinning on the lost server.
  const testsupport::ProcessCpu cpu = testsupport::MeasureProcessCpu(s.run.pid(), 2000ms);
  RecordProperty("busiest_thread", cpu.busiestName + " " + std::to_string(cpu.busiestThread) + "%");
  EXPECT_LT(cpu.busiestThread, kStoppedThreadLimit) << cpu.busiestName;
  const auto [lines, mostRepeated] = s.LinesAndMostRepeatedSince(stderrBefore);
  RecordProperty("stderr_lines", static_cast<int>(lines));
  EXPECT_LT(lines, 100u) << s.run.Stderr().substr(stderrBefore);
  EXPECT_LT(mostRepeated, 10u) << s.run.Stderr().substr(stderrBefore);

  ASSERT_EQ(s.server.Start(), "");
  EXPECT_EQ(s.RestartThroughPreferences(), "");
  EXPECT_FALSE(s.BoxShown()) << s.run.Stderr();
  EXPECT_EQ(s.Quit(), 0) << s.run.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Servers, DesktopSoundServerTest,
                         ::testing::Values(SoundServerKind::kPulseAudio, SoundServerKind::kPipeWire),
                         ParamName);
INSTANTIATE_TEST_SUITE_P(ServersAndRates, DesktopSoundWholeTest,
                         ::testing::Combine(::testing::Values(SoundServerKind::kPulseAudio,
                                                              SoundServerKind::kPipeWire),
                                            ::testing::Values(44100, 48000)),
                         [](const ::testing::TestParamInfo<ServerAndRate>& info) {
                           return std::string(testsupport::SoundServerName(std::get<0>(info.param))) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
