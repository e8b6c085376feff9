// Five minutes of stereo 44.1 kHz audio through one shifter at tempo 1.1 and
// pitch 1.05, driven the way the deck worker drives it (2048-frame blocks,
// the setters before every block). Prints the time taken and how many times
// faster than real time that is.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "soundtouch_pitch_shift.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kChannels = 2;
constexpr int kBlockFrames = 2048;
constexpr double kSeconds = 300.0;
constexpr double kTempo = 1.1;
constexpr double kPitch = 1.05;
// The signal repeats every 10 s; generating it is kept out of the timing.
constexpr int kTableFrames = 10 * static_cast<int>(kRate);

std::vector<double> MakeSignal() {
  std::vector<double> table(static_cast<size_t>(kTableFrames) * kChannels);
  for (int i = 0; i < kTableFrames; ++i) {
    const double t = i / kRate;
    const double sweep = 220.0 + 660.0 * t / 10.0;
    table[2 * i] = 0.4 * std::sin(2.0 * M_PI * sweep * t) + 0.1 * std::sin(2.0 * M_PI * 3000.0 * t);
    table[2 * i + 1] = 0.4 * std::sin(2.0 * M_PI * 330.0 * t) + 0.1 * std::sin(2.0 * M_PI * 50.0 * t);
  }
  return table;
}

}  // namespace

int main() {
  const std::vector<double> table = MakeSignal();
  const long totalFrames = static_cast<long>(kSeconds * kRate);
  SoundTouchPitchShift shifter;
  std::vector<double> out;
  long framesIn = 0;
  long framesOut = 0;

  const auto start = std::chrono::steady_clock::now();
  int tablePosition = 0;
  while (framesIn < totalFrames) {
    const int frames = static_cast<int>(std::min<long>(kBlockFrames, totalFrames - framesIn));
    shifter.SetSampleRate(kRate);
    shifter.SetChannels(kChannels);
    shifter.SetPitch(kPitch);
    shifter.SetTempo(kTempo);
    double* input = shifter.GetInputBuffer(frames);
    for (int copied = 0; copied < frames;) {
      const int run = std::min(frames - copied, kTableFrames - tablePosition);
      std::memcpy(input + copied * kChannels, table.data() + static_cast<size_t>(tablePosition) * kChannels,
                  static_cast<size_t>(run) * kChannels * sizeof(double));
      copied += run;
      tablePosition = (tablePosition + run) % kTableFrames;
    }
    shifter.PutSamples(frames);
    const int expected = static_cast<int>(frames * (1.0 / kTempo));
    out.resize(static_cast<size_t>(expected) * kChannels);
    if (expected > 0) framesOut += shifter.ReceiveSamples(expected, out.data());
    framesIn += frames;
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("pitch_shift: %.0f s of stereo %.0f Hz audio at tempo %.2f, pitch %.2f, %d-frame blocks\n",
              kSeconds, kRate, kTempo, kPitch, kBlockFrames);
  std::printf("pitch_shift: frames in %ld, frames out %ld\n", framesIn, framesOut);
  std::printf("pitch_shift: %.3f s, %.1f x real time\n", elapsed, kSeconds / elapsed);
  return 0;
}
