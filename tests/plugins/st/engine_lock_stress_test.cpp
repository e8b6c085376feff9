// Shifters made, used and destroyed on several threads at once, as the two
// decks' shifters are on the host's loader, worker and UI threads. Built
// under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "soundtouch_pitch_shift.h"

namespace {

TEST(SoundTouchPitchShiftThreads, ShiftersLiveAndDieOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kShiftersPerThread = 25;
  std::atomic<int> framesOut{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&framesOut, t] {
      std::vector<double> out(2 * 4096);
      for (int i = 0; i < kShiftersPerThread; ++i) {
        PitchShift* shifter = CreateSoundTouchPitchShift();
        ASSERT_NE(shifter, nullptr);
        shifter->SetTempo(1.0 + 0.1 * t);
        for (int block = 0; block < 3; ++block) {
          double* input = shifter->GetInputBuffer(2048);
          for (int v = 0; v < 2 * 2048; ++v) input[v] = ((v + block) % 64) / 64.0 - 0.5;
          shifter->PutSamples(2048);
          framesOut += shifter->ReceiveSamples(2048, out.data());
        }
        shifter->Reset();  // replaces the engine under the lock
        shifter->Flush();
        delete shifter;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_GE(framesOut.load(), 0);
}

}  // namespace
