// The shifter as the deck worker drives it at real-time priority: once it
// has its rate, blocks of the host's size pass at any tempo from 0.25 to 4
// without one allocation, in the shifter or in SoundTouch. Allocations are
// counted through the C library's allocator, which this executable stands
// in for; the sanitizer build has an allocator of its own and skips it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "soundtouch_pitch_shift.h"

#if defined(__SANITIZE_ADDRESS__)
#define ST_TEST_SANITIZER 1
#endif

namespace {
thread_local bool counting = false;
thread_local long long allocations = 0;
}  // namespace

#ifndef ST_TEST_SANITIZER
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);

__attribute__((visibility("default"))) void* malloc(size_t size) {
  if (counting) ++allocations;
  return __libc_malloc(size);
}
__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
  if (counting) ++allocations;
  return __libc_calloc(count, size);
}
__attribute__((visibility("default"))) void* realloc(void* memory, size_t size) {
  if (counting) ++allocations;
  return __libc_realloc(memory, size);
}
}
#endif

namespace {

constexpr int kBlockFrames = 2048;

TEST(SoundTouchRealTimeUse, BlocksAtAnyTempoAllocateNothingOnceTheRateIsSet) {
#ifdef ST_TEST_SANITIZER
  GTEST_SKIP() << "the sanitizer's allocator is not counted";
#endif
  SoundTouchPitchShift shifter;
  std::vector<double> block(kBlockFrames * 2);
  for (int i = 0; i < kBlockFrames; ++i) block[2 * i] = block[2 * i + 1] = 0.25 * std::sin(i * 0.05);
  std::vector<double> out(static_cast<size_t>(kBlockFrames / 0.25 + 1) * 2);
  // As the host's first block does, before the deck plays.
  shifter.SetSampleRate(48000.0);
  shifter.SetChannels(2);

  long long counted = 0;
  int received = 0;
  for (double tempo : {1.0, 1.1, 1.5, 2.0, 4.0, 0.5, 0.25, 1.0}) {
    for (int round = 0; round < 40; ++round) {
      counting = true;
      shifter.SetSampleRate(48000.0);
      shifter.SetChannels(2);
      shifter.SetPitch(1.0);
      shifter.SetTempo(tempo);
      double* input = shifter.GetInputBuffer(kBlockFrames);
      std::copy(block.begin(), block.end(), input);
      shifter.PutSamples(kBlockFrames);
      received += shifter.ReceiveSamples(static_cast<int>(kBlockFrames / tempo), out.data());
      counting = false;
      counted += allocations;
      allocations = 0;
    }
  }
  EXPECT_GT(received, 0);
  EXPECT_EQ(counted, 0);
}

}  // namespace
