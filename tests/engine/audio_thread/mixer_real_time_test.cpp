// What the audio thread must keep to, shown on the mixer: no allocation in
// any of its paths (a block split across callbacks, a deck played out, two
// decks at once), and no wait on the GlobalStateLock.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "../engine_test_helpers.h"
#include "allocation_counter.h"
#include "engine/audio_thread/mixer.h"
#include "engine/deck_worker.h"
#include "engine/global_state_lock.h"
#include "engine/player.h"

namespace {

using audiothreadtest::AllocationWatch;
using enginetest::EngineTest;
using enginetest::FakeTrack;
using enginetest::LoadFakeTrack;

class MixerRealTimeTest : public EngineTest {};

// 300 frames a callback never divides a block, so most callbacks put the
// rest of a block back at the queue's front.
constexpr int kFramesPerCallback = 300;

TEST_F(MixerRealTimeTest, MixesTwoDecksToTheEndWithoutAllocating) {
  FakeTrack a = LoadFakeTrack(engine::kDeckA, testsupport::MakeConstantSignal(12000, 0.25, 0.25));
  FakeTrack b = LoadFakeTrack(engine::kDeckB, testsupport::MakeConstantSignal(20000, 0.5, 0.5));
  a.deck->playing = true;
  b.deck->cueHeld = true;
  std::vector<double> out(kFramesPerCallback * 2);
  int64_t allocations = 0;
  int callbacks = 0;
  for (; callbacks < 1000 && a.deck->playing; ++callbacks) {
    engine::RunDeckWorkerPass();  // the worker's thread, which may allocate
    AllocationWatch watch;
    engine::MixDecks(out.data(), static_cast<int>(out.size()), 2);
    allocations += watch.count();
  }
  EXPECT_FALSE(a.deck->playing) << "deck A never played out";
  EXPECT_GT(callbacks, 30);
  EXPECT_EQ(allocations, 0);
}

TEST_F(MixerRealTimeTest, MixesWhileAnotherThreadHoldsTheGlobalStateLock) {
  FakeTrack a = LoadFakeTrack(engine::kDeckA, testsupport::MakeConstantSignal(48000, 0.5, 0.5));
  a.deck->playing = true;
  engine::RunDeckWorkerPass();

  std::mutex guard;
  std::condition_variable changed;
  bool held = false;
  bool release = false;
  std::thread holder([&] {
    std::lock_guard<engine::GlobalStateMutex> state(engine::GlobalStateLock());
    std::unique_lock<std::mutex> lock(guard);
    held = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
  });
  {
    std::unique_lock<std::mutex> lock(guard);
    changed.wait(lock, [&] { return held; });
  }
  std::vector<double> out(kFramesPerCallback * 2);
  auto mixed =
      std::async(std::launch::async, [&] { engine::MixDecks(out.data(), static_cast<int>(out.size()), 2); });
  const bool returned = mixed.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  {
    std::lock_guard<std::mutex> lock(guard);
    release = true;
  }
  changed.notify_all();
  holder.join();
  mixed.wait();
  EXPECT_TRUE(returned) << "the mixer waited for the GlobalStateLock";
  EXPECT_EQ(out[0], 0.5);
}

}  // namespace
