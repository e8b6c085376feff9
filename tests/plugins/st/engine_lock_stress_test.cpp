// Shifters made, used and destroyed on several threads at once, as the two
// decks' shifters are on the host's loader, worker and UI threads. Built
// under ThreadSanitizer.
#include <SoundTouch.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "soundtouch_pitch_shift.h"

namespace {

// Engines count themselves in a plain integer: the library itself is not
// instrumented, so this is what shows ThreadSanitizer whether engine creation
// and deletion really are serialised.
int g_liveEngines = 0;

class CountedEngine : public soundtouch::SoundTouch {
 public:
  CountedEngine() { ++g_liveEngines; }
  ~CountedEngine() override { --g_liveEngines; }
};

soundtouch::SoundTouch* MakeCountedEngine() { return new CountedEngine(); }

void Feed(PitchShift& shifter, int block) {
  double* input = shifter.GetInputBuffer(2048);
  ASSERT_NE(input, nullptr);
  for (int v = 0; v < 2 * 2048; ++v) input[v] = ((v + block) % 64) / 64.0 - 0.5;
  shifter.PutSamples(2048);
}

TEST(SoundTouchPitchShiftThreads, ShiftersLiveAndDieOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kShiftersPerThread = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      std::vector<double> out(2 * 4096);
      for (int i = 0; i < kShiftersPerThread; ++i) {
        auto* shifter = new SoundTouchPitchShift(&MakeCountedEngine);
        shifter->SetTempo(1.0 + 0.1 * t);
        for (int block = 0; block < 3; ++block) {
          Feed(*shifter, block);
          shifter->ReceiveSamples(2048, out.data());
        }
        shifter->Reset();  // replaces the engine
        Feed(*shifter, 0);
        shifter->Flush();
        shifter->ReceiveSamples(4096, out.data());
        delete static_cast<PitchShift*>(shifter);  // as the host does, through slot 0
      }
      // The factory's shifters share the same lock.
      for (int i = 0; i < kShiftersPerThread; ++i) delete CreateSoundTouchPitchShift();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(g_liveEngines, 0);
}

}  // namespace
