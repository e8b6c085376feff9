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
#include <iomanip>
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
constexpr auto kBetweenHolds = 1500ms;
// Room for jack_rec to connect before the first hold, and for the time that
// the key presses themselves take on a loaded machine.
constexpr auto kLeadIn = 1500ms;
constexpr auto kTail = 2s;
// The key sender starts a process (xdotool) for each press and release, and
// a loaded machine can hold one back for a second or more; each later hold
// then comes that much later. The recording goes on long enough for that,
// and the holds are found in it wherever they fell. A sender later still
// fails the test as its own fault, not as a hold the program lost: a program
// that lets a hold go unheard (one that drops the fourth hold's press) fails
// with a stretch too few.
constexpr auto kSenderSlack = 8s;

// Stopped decks record as exact silence, and the playing chirp stays far
// above it but for a sample or two at a zero crossing; a block of 5 ms with
// one louder sample sounds.
constexpr int kQuietSample = 16;
constexpr size_t kBlockFrames = kRate / 200;
constexpr size_t kPitchWindowFrames = kRate / 100;
// A loaded machine leaves gaps of up to about a fifth of a second in the
// sound while the deck plays on. A deck that stops is silent until the next
// hold, a second and a half later.
constexpr size_t kStopFrames = kRate / 2;

double Seconds(std::chrono::steady_clock::duration time) {
  return std::chrono::duration<double>(time).count();
}

double Seconds(size_t frames) { return static_cast<double>(frames) / kRate; }

bool IsQuiet(const std::vector<int16_t>& samples, size_t frame) {
  for (int c = 0; c < kChannels; ++c) {
    if (std::abs(samples[frame * kChannels + c]) > kQuietSample) return false;
  }
  return true;
}

bool AllQuiet(const std::vector<int16_t>& samples, size_t from, size_t to) {
  for (size_t frame = from; frame < to; ++frame) {
    if (!IsQuiet(samples, frame)) return false;
  }
  return true;
}

// A stretch of the recording in which the deck was heard, from its first
// sounding block to its last, with no stop in it.
struct Stretch {
  size_t from, to;
  size_t longestGap;
};

// The stretches of play, in the order heard.
std::vector<Stretch> HeardStretches(const std::vector<int16_t>& samples) {
  std::vector<Stretch> stretches;
  std::optional<Stretch> current;
  const size_t frames = samples.size() / kChannels;
  for (size_t at = 0; at + kBlockFrames <= frames; at += kBlockFrames) {
    if (AllQuiet(samples, at, at + kBlockFrames)) {
      if (current && at - current->to >= kStopFrames) {
        stretches.push_back(*current);
        current.reset();
      }
      continue;
    }
    if (!current) current = Stretch{at, at, 0};
    current->longestGap = std::max(current->longestGap, at - current->to);
    current->to = at + kBlockFrames;
  }
  if (current) stretches.push_back(*current);
  return stretches;
}

std::string Describe(const std::vector<Stretch>& stretches) {
  std::ostringstream text;
  text.precision(3);
  for (const Stretch& stretch : stretches)
    text << "\n  at " << Seconds(stretch.from) << " s for " << Seconds(stretch.to - stretch.from)
         << " s, its longest gap " << Seconds(stretch.longestGap) << " s";
  return text.str();
}

// Channel 0's pitch over the frames, from its rising zero crossings; nothing
// where the deck fell silent in them.
std::optional<double> PitchHz(const std::vector<int16_t>& samples, size_t from, size_t to) {
  std::optional<double> first;
  double last = 0.0;
  int crossings = 0;
  for (size_t frame = from + 1; frame < to; ++frame) {
    if (IsQuiet(samples, frame) && IsQuiet(samples, frame - 1)) return std::nullopt;
    const double before = samples[(frame - 1) * kChannels];
    const double now = samples[frame * kChannels];
    if (before >= 0.0 || now < 0.0) continue;
    last = static_cast<double>(frame - 1) + before / (before - now);
    if (!first) first = last;
    ++crossings;
  }
  if (crossings < 2) return std::nullopt;
  return (crossings - 1) * kRate / (last - *first);
}

// Seconds of play into the stretch at which the pitch, which rises with the
// position while the deck plays on, has fallen back near the pitch of the
// place where the stretch began: the deck jumped back there. Nothing when it
// never has. Time is counted in windows that sound, since the deck's position
// stands still in a gap that a loaded machine leaves.
std::optional<double> JumpBackIn(const std::vector<int16_t>& samples, const Stretch& stretch) {
  // A seek leaves the pitch shifter as it is, so a hold begins with what it
  // still held from before; then the deck plays from where the hold began,
  // at the lowest pitch of the hold's first moments.
  const size_t firstMoments = stretch.from + kRate / 4;
  double startHz = std::numeric_limits<double>::infinity();
  for (size_t at = stretch.from; at + kPitchWindowFrames <= firstMoments; at += kPitchWindowFrames) {
    if (const std::optional<double> pitch = PitchHz(samples, at, at + kPitchWindowFrames))
      startHz = std::min(startHz, *pitch);
  }
  // Half the rise of a deck that plays on, from 0.1 s in; the first repeat
  // comes 0.2 s into the hold. A splice of the pitch shifter can throw one
  // window's pitch off, a jump back holds it low for longer. The last moments
  // are left out: the release itself goes back to where the hold began.
  int lowWindows = 0;
  constexpr size_t kFirstLook = kRate * 35 / 100;
  size_t played = kFirstLook;
  for (size_t at = stretch.from + kFirstLook; at + kPitchWindowFrames + kRate / 10 <= stretch.to;
       at += kPitchWindowFrames) {
    const std::optional<double> pitch = PitchHz(samples, at, at + kPitchWindowFrames);
    if (!pitch) continue;
    const double playedSeconds = Seconds(played);
    lowWindows = *pitch < startHz + 0.5 * kChirpHzPerSecond * (playedSeconds - 0.1) ? lowWindows + 1 : 0;
    if (lowWindows == 2) return playedSeconds;
    played += kPitchWindowFrames;
  }
  return std::nullopt;
}

bool Xset(const std::string& display, std::vector<std::string> args) {
  testsupport::SpawnRequest request;
  request.argv = {testsupport::FindInPath("xset"), "-display", display};
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  return testsupport::OutputOf(std::move(request), 20s).has_value();
}

// The program's output while the key is held, again and again, by XTEST
// into the focused main window.
std::vector<int16_t> RecordHolds(SoundServerRun& s, const std::string& key) {
  const std::vector<std::string> ports = s.jack.PortsOf(testsupport::kProgramClient);
  const auto length = kLeadIn + kHolds * (kHold + kBetweenHolds) + kTail + kSenderSlack;
  const auto started = std::chrono::steady_clock::now();
  auto recording = std::async(std::launch::async, [&] { return s.jack.Record(ports, Seconds(length)); });
  std::this_thread::sleep_for(kLeadIn);
  for (int hold = 0; hold < kHolds; ++hold) {
    EXPECT_TRUE(testsupport::Xdotool(s.x.display(), {"keydown", key})) << "hold " << hold + 1 << " not sent";
    std::this_thread::sleep_for(kHold);
    EXPECT_TRUE(testsupport::Xdotool(s.x.display(), {"keyup", key})) << "release " << hold + 1 << " not sent";
    std::this_thread::sleep_for(kBetweenHolds);
  }
  const auto sent = std::chrono::steady_clock::now() - started;
  EXPECT_LT(sent + kTail - kBetweenHolds, length)
      << "the test's key sender ran " << Seconds(sent - (length - kSenderSlack - kTail))
      << " s late, past the recording";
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
  ASSERT_TRUE(s.LoadUntilInDecks("Down shift+Left", 1)) << s.run.Stderr();
  const std::optional<std::string> window = testsupport::WaitForWindow(s.x.display(), "^Bransomelle$");
  ASSERT_TRUE(window && testsupport::Xdotool(s.x.display(), {"windowfocus", "--sync", *window}));

  for (const HeldKey& held : kHeldKeys) {
    SCOPED_TRACE(held.name);
    // Each hold is found in the sound itself: the recording falls behind the
    // wall clock on a loaded machine, and so do the server's periods.
    const std::vector<int16_t> samples = RecordHolds(s, held.key);
    const std::vector<Stretch> stretches = HeardStretches(samples);
    // Playing while held, the deck stands still between holds. Else playing
    // from the first hold to the second, and from the third to the fourth. A
    // second action of one hold stops the deck until the next one, or starts
    // it where it should stand still.
    const size_t expected = held.playsWhileHeld ? kHolds : kHolds / 2;
    const double expectedSeconds = Seconds(held.playsWhileHeld ? kHold : kHold + kBetweenHolds);
    if (stretches.size() != expected) {
      ADD_FAILURE() << "the deck played in " << stretches.size() << " stretches, not " << expected << ":"
                    << Describe(stretches);
      continue;
    }
    for (size_t i = 0; i < stretches.size(); ++i) {
      const Stretch& stretch = stretches[i];
      const double seconds = Seconds(stretch.to - stretch.from);
      EXPECT_GT(seconds, 0.5 * expectedSeconds)
          << "the deck fell silent in stretch " << i + 1 << " of play:" << Describe(stretches);
      EXPECT_LT(seconds, 1.5 * expectedSeconds)
          << "the deck played on after stretch " << i + 1 << " of play:" << Describe(stretches);
      if (!held.playsWhileHeld) continue;
      // Each hold plays from the same place all the while it lasts.
      const std::optional<double> jump = JumpBackIn(samples, stretch);
      EXPECT_FALSE(jump) << "the deck jumped back to where hold " << i + 1 << " began " << std::fixed
                         << std::setprecision(2) << *jump << " s into it";
    }
  }
  EXPECT_EQ(s.run.PressUntilEnded(s.x.display(), "ctrl+q"), 0) << s.run.Stderr();
}

}  // namespace
