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
// Room for jack_rec to connect before the first hold, and for the time that
// the key presses themselves take on a loaded machine.
constexpr auto kLeadIn = 1500ms;
constexpr auto kTail = 2s;

// Stopped decks record as exact silence, and the playing chirp stays far
// above it but for a sample or two at a zero crossing; a block of 5 ms with
// one louder sample sounds.
constexpr int kQuietSample = 16;
constexpr size_t kBlockFrames = kRate / 200;
constexpr size_t kPitchWindowFrames = kRate / 100;

double Seconds(std::chrono::steady_clock::duration time) {
  return std::chrono::duration<double>(time).count();
}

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

std::optional<size_t> FirstSound(const std::vector<int16_t>& samples) {
  for (size_t frame = 0; frame < samples.size() / kChannels; ++frame) {
    if (!IsQuiet(samples, frame)) return frame;
  }
  return std::nullopt;
}

// The share of the 5 ms blocks between the frames that sound: about 1 while
// the deck plays, whatever a loaded machine may leave out, and 0 while it
// stands still.
double SoundingShare(const std::vector<int16_t>& samples, size_t from, size_t to) {
  size_t blocks = 0, sounding = 0;
  for (size_t at = from; at + kBlockFrames <= to; at += kBlockFrames, ++blocks) {
    if (!AllQuiet(samples, at, at + kBlockFrames)) ++sounding;
  }
  return blocks == 0 ? -1.0 : static_cast<double>(sounding) / blocks;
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

// Seconds into the hold between the frames at which the pitch, which rises
// with the position while the deck plays on, has fallen back near the pitch
// of the place where the hold began: the deck jumped back there. Nothing
// when it never has.
std::optional<double> JumpBackIn(const std::vector<int16_t>& samples, size_t from, size_t to) {
  // A seek leaves the pitch shifter as it is, so a hold begins with what it
  // still held from before; then the deck plays from where the hold began,
  // at the lowest pitch of the hold's first moments.
  const size_t firstMoments = from + kRate / 4;
  double startHz = std::numeric_limits<double>::infinity();
  for (size_t at = from; at + kPitchWindowFrames <= firstMoments; at += kPitchWindowFrames) {
    if (const std::optional<double> pitch = PitchHz(samples, at, at + kPitchWindowFrames))
      startHz = std::min(startHz, *pitch);
  }
  // Half the rise of a deck that plays on, from 0.1 s in; the first repeat
  // comes 0.2 s into the hold. A splice of the pitch shifter can throw one
  // window's pitch off, a jump back holds it low for longer.
  int lowWindows = 0;
  for (size_t at = from + kRate * 35 / 100; at + kPitchWindowFrames <= to; at += kPitchWindowFrames) {
    const std::optional<double> pitch = PitchHz(samples, at, at + kPitchWindowFrames);
    if (!pitch) continue;
    const double played = static_cast<double>(at - from) / kRate;
    lowWindows = *pitch < startHz + 0.5 * kChirpHzPerSecond * (played - 0.1) ? lowWindows + 1 : 0;
    if (lowWindows == 2) return played;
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
// into the focused main window; and when each hold began and ended, in
// seconds after the first began.
struct Holds {
  std::vector<int16_t> samples;
  std::vector<double> downs, ups;
};

Holds RecordHolds(SoundServerRun& s, const std::string& key) {
  const std::vector<std::string> ports = s.jack.PortsOf(testsupport::kProgramClient);
  const auto length = kLeadIn + kHolds * (kHold + kBetweenHolds) + kTail;
  auto recording = std::async(std::launch::async, [&] { return s.jack.Record(ports, Seconds(length)); });
  std::this_thread::sleep_for(kLeadIn);
  Holds holds;
  const auto first = std::chrono::steady_clock::now();
  for (int hold = 0; hold < kHolds; ++hold) {
    holds.downs.push_back(Seconds(std::chrono::steady_clock::now() - first));
    testsupport::Xdotool(s.x.display(), {"keydown", key});
    std::this_thread::sleep_for(kHold);
    testsupport::Xdotool(s.x.display(), {"keyup", key});
    holds.ups.push_back(Seconds(std::chrono::steady_clock::now() - first));
    std::this_thread::sleep_for(kBetweenHolds);
  }
  holds.samples = recording.get();
  return holds;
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
    const Holds holds = RecordHolds(s, held.key);
    // The deck stood still before the first hold: its first sound is that
    // hold's start, and the rest of the recording is placed by it.
    const std::optional<size_t> onset = FirstSound(holds.samples);
    ASSERT_TRUE(onset) << "nothing was heard";
    const size_t frames = holds.samples.size() / kChannels;
    const auto frameAt = [&](double keySeconds) {
      return std::min(frames, *onset + static_cast<size_t>(std::max(0.0, keySeconds) * kRate));
    };
    const auto expectHeard = [&](double from, double to, bool playing, const std::string& when) {
      const double share = SoundingShare(holds.samples, frameAt(from), frameAt(to));
      ASSERT_GE(share, 0.0) << "the recording ended before " << when;
      if (playing) {
        EXPECT_GT(share, 0.9) << "the deck fell silent " << when;
      } else {
        EXPECT_LT(share, 0.1) << "the deck played " << when;
      }
    };
    // The repeats begin 0.2 s into a hold, and the deck's answer to a key is
    // heard within 0.1 s.
    for (int i = 0; i < kHolds; ++i) {
      const std::string hold = "in hold " + std::to_string(i + 1);
      const double down = holds.downs[i], up = holds.ups[i];
      const double next = i + 1 < kHolds ? holds.downs[i + 1] : up + Seconds(kBetweenHolds);
      if (held.playsWhileHeld) {
        // Each hold plays from the same place, all the while it lasts, and
        // the deck stands still after it.
        expectHeard(down + 0.3, up - 0.1, true, hold);
        expectHeard(up + 0.3, next - 0.1, false, "after hold " + std::to_string(i + 1));
        const std::optional<double> jump = JumpBackIn(holds.samples, frameAt(down), frameAt(up - 0.1));
        EXPECT_FALSE(jump) << "the deck jumped back to where hold " << i + 1 << " began " << *jump
                           << " s into it";
      } else {
        // Playing from the first hold to the second, and from the third to
        // the fourth.
        expectHeard(down + 0.3, next - 0.1, i % 2 == 0, hold + " and after it");
      }
    }
  }
  EXPECT_EQ(s.run.PressUntilEnded(s.x.display(), "ctrl+q"), 0) << s.run.Stderr();
}

}  // namespace
