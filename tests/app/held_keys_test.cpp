// A deck key held on a desktop, where the X server repeats it: each hold
// must act once, as its press and its one release say, however the
// repeats fall. The real program plays into a JACK server of the test's own
// (dummy backend) on an X server of the test's own with a fast auto-repeat;
// a recording of its output tells what every hold did.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sound_server_run.h"

namespace {

using namespace std::chrono_literals;
using testsupport::SoundServerRun;

constexpr int kRate = 48000;
constexpr int kChannels = 2;
// The track's pitch rises steadily with its position, so a jump back to
// where a hold began is heard as the pitch falling back.
constexpr double kStartHz = 1000.0;
constexpr double kChirpHzPerSecond = 300.0;

constexpr int kHolds = 4;
constexpr auto kHold = 2s;
constexpr auto kBetweenHolds = 1s;
// Room for jack_rec to connect before the first hold, and for the last
// release to be heard.
constexpr auto kLeadIn = 1500ms;
constexpr auto kTail = 1s;

// Stopped decks record as exact silence, and the quietest stretch of the
// playing chirp, at a zero crossing, stays far above it. 20 ms of silence is a
// stop: more than a few server periods that a loaded machine may miss, less
// than the 25 ms between two toggles of play by a fast auto-repeat.
constexpr int kQuietSample = 16;
constexpr size_t kStopFrames = kRate / 50;
constexpr size_t kPitchWindowFrames = kRate / 100;

double Seconds(std::chrono::steady_clock::duration time) {
  return std::chrono::duration<double>(time).count();
}

struct SoundRun {
  size_t firstFrame;
  size_t endFrame;
  double Seconds() const { return static_cast<double>(endFrame - firstFrame) / kRate; }
};

bool IsQuiet(const std::vector<int16_t>& samples, size_t frame) {
  for (int c = 0; c < kChannels; ++c) {
    if (std::abs(samples[frame * kChannels + c]) > kQuietSample) return false;
  }
  return true;
}

// The stretches of sound between stops.
std::vector<SoundRun> SoundRuns(const std::vector<int16_t>& samples) {
  std::vector<SoundRun> runs;
  const size_t frames = samples.size() / kChannels;
  bool sounding = false;
  size_t runStart = 0;
  size_t quiet = 0;
  for (size_t frame = 0; frame < frames; ++frame) {
    if (!IsQuiet(samples, frame)) {
      if (!sounding) runStart = frame;
      sounding = true;
      quiet = 0;
    } else if (sounding && ++quiet == kStopFrames) {
      runs.push_back({runStart, frame + 1 - kStopFrames});
      sounding = false;
    }
  }
  if (sounding) runs.push_back({runStart, frames - quiet});
  return runs;
}

// Channel 0's pitch over the frames, from its rising zero crossings; 0 with
// fewer than two.
double PitchHz(const std::vector<int16_t>& samples, size_t from, size_t to) {
  std::optional<double> first;
  double last = 0.0;
  int crossings = 0;
  for (size_t frame = from + 1; frame < to; ++frame) {
    const double before = samples[(frame - 1) * kChannels];
    const double now = samples[frame * kChannels];
    if (before >= 0.0 || now < 0.0) continue;
    last = static_cast<double>(frame - 1) + before / (before - now);
    if (!first) first = last;
    ++crossings;
  }
  return crossings < 2 ? 0.0 : (crossings - 1) * kRate / (last - *first);
}

// Seconds into the run at which its pitch, which rises with the position
// while the deck plays on, has fallen back near the pitch of the place where
// the hold began: the deck jumped back there. Nothing when it never has.
std::optional<double> JumpBackIn(const std::vector<int16_t>& samples, const SoundRun& run) {
  // A seek leaves the pitch shifter as it is, so a hold begins with what it
  // still held from before; then the deck plays from where the hold began,
  // at the lowest pitch of the hold's first moments.
  const size_t firstMoments = run.firstFrame + kRate / 4;
  double startHz = std::numeric_limits<double>::infinity();
  for (size_t at = run.firstFrame; at + kPitchWindowFrames <= firstMoments; at += kPitchWindowFrames) {
    const double pitch = PitchHz(samples, at, at + kPitchWindowFrames);
    if (pitch > 0.0) startHz = std::min(startHz, pitch);
  }
  // Half the rise of a deck that plays on, from 0.1 s in; the first repeat
  // comes 0.2 s into the hold. A splice of the pitch shifter can throw one
  // window's pitch off, a jump back holds it low for longer.
  int lowWindows = 0;
  for (size_t at = run.firstFrame + kRate * 35 / 100; at + kPitchWindowFrames + kRate / 20 <= run.endFrame;
       at += kPitchWindowFrames) {
    const double played = static_cast<double>(at - run.firstFrame) / kRate;
    const bool low =
        PitchHz(samples, at, at + kPitchWindowFrames) < startHz + 0.5 * kChirpHzPerSecond * (played - 0.1);
    lowWindows = low ? lowWindows + 1 : 0;
    if (lowWindows == 2) return played;
  }
  return std::nullopt;
}

std::string Describe(const std::vector<SoundRun>& runs) {
  std::ostringstream text;
  text << runs.size() << " stretches of sound:";
  for (const SoundRun& run : runs) text << " " << run.Seconds() << " s";
  return text.str();
}

bool Xset(const std::string& display, std::vector<std::string> args) {
  testsupport::SpawnRequest request;
  request.argv = {testsupport::FindInPath("xset"), "-display", display};
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  return testsupport::OutputOf(std::move(request), 20s).has_value();
}

// The holds, one after another, by XTEST into the focused main window, while
// the program's output is recorded.
std::vector<int16_t> RecordHolds(SoundServerRun& s, const std::string& key) {
  const std::vector<std::string> ports = s.jack.PortsOf(testsupport::kProgramClient);
  const auto length = kLeadIn + kHolds * (kHold + kBetweenHolds) + kTail;
  auto recording = std::async(std::launch::async, [&] { return s.jack.Record(ports, Seconds(length)); });
  std::this_thread::sleep_for(kLeadIn);
  for (int hold = 0; hold < kHolds; ++hold) {
    testsupport::Xdotool(s.x.display(), {"keydown", key});
    std::this_thread::sleep_for(kHold);
    testsupport::Xdotool(s.x.display(), {"keyup", key});
    std::this_thread::sleep_for(kBetweenHolds);
  }
  return recording.get();
}

struct HeldKey {
  const char* key;
  const char* name;
  // Playing while held, back where it began at the release (cue, hot cue);
  // else a toggle of play at each press.
  bool playsWhileHeld;
};

// The cue and the hot cue first, so that each key starts on a stopped deck
// even where an earlier one misbehaved: their release stops the deck.
const HeldKey kHeldKeys[] = {{"f", "F, the cue", true}, {"z", "Z, hot cue 1", true}, {"d", "D, play", false}};

TEST(HeldDeckKeys, EachHoldActsOnceUnderTheAutoRepeat) {
  SoundServerRun s(256);
  if (testsupport::FindInPath("xset").empty())
    GTEST_SKIP() << "xset is not installed (package x11-xserver-utils)";
  testsupport::MediaSpec track;
  track.sampleRate = kRate;
  track.seconds = 30.0;
  track.frequenciesHz = {kStartHz};
  track.chirpHzPerSecond = kChirpHzPerSecond;
  if (std::string why = s.Start(track); !why.empty()) GTEST_SKIP() << why;
  // The rate first: setting it turns the auto-repeat on as well.
  ASSERT_TRUE(Xset(s.x.display(), {"r", "rate", "200", "40"}) && Xset(s.x.display(), {"r", "on"}));
  ASSERT_TRUE(s.LoadUntilPrepared("Down shift+Left", 1)) << s.run.Stderr();
  const std::optional<std::string> window = testsupport::WaitForWindow(s.x.display(), "^Bransomelle$");
  ASSERT_TRUE(window && testsupport::Xdotool(s.x.display(), {"windowfocus", "--sync", *window}));

  for (const HeldKey& held : kHeldKeys) {
    SCOPED_TRACE(held.name);
    const std::vector<int16_t> recording = RecordHolds(s, held.key);
    const std::vector<SoundRun> runs = SoundRuns(recording);
    if (held.playsWhileHeld) {
      // Each hold plays from the same place, all the while it lasts.
      EXPECT_EQ(runs.size(), static_cast<size_t>(kHolds)) << Describe(runs);
      for (const SoundRun& run : runs) {
        EXPECT_GT(run.Seconds(), 0.8 * Seconds(kHold)) << Describe(runs);
        const std::optional<double> jump = JumpBackIn(recording, run);
        EXPECT_FALSE(jump) << "the deck jumped back to where the hold began " << *jump << " s into it";
      }
    } else {
      // Playing from the first hold to the second, and from the third to the
      // fourth.
      EXPECT_EQ(runs.size(), static_cast<size_t>(kHolds / 2)) << Describe(runs);
      for (const SoundRun& run : runs)
        EXPECT_GT(run.Seconds(), 0.8 * Seconds(kHold + kBetweenHolds)) << Describe(runs);
    }
  }
  EXPECT_EQ(s.run.PressUntilEnded(s.x.display(), "ctrl+q"), 0) << s.run.Stderr();
}

}  // namespace
