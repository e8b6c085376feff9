// What the real-time threads must keep to: the mixer allocates nothing in any
// of its paths (a block split across callbacks, a deck played out, two decks
// at once) and never waits on the GlobalStateLock; the deck worker's pass
// allocates nothing either once a deck plays, through tempo changes and a
// seek.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../engine_test_helpers.h"
#include "allocation_counter.h"
#include "engine/audio_thread/mixer.h"
#include "engine/deck_actions.h"
#include "engine/deck_worker.h"
#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "pluginhost/pitch_shift.h"

namespace {

using audiothreadtest::AllocationWatch;
using enginetest::EngineTest;
using enginetest::FakeTrack;
using enginetest::LoadFakeTrack;

class MixerRealTimeTest : public EngineTest {};

// 300 frames a callback never divides a block, so most callbacks put the
// rest of a block back at the queue's front.
constexpr int kFramesPerCallback = 300;

// A shifter that stretches by picking frames, as the suite's fake does, but
// from buffers reserved once, so that any allocation the test counts is the
// host's.
class ReservedPitchShift : public PitchShift {
 public:
  ReservedPitchShift() {
    input_.reserve(kCapacityValues);
    pending_.reserve(kCapacityValues);
  }
  void SetSampleRate(double) override {}
  void SetChannels(int) override {}
  void SetPitch(double) override {}
  void Reserved() override {}
  void SetTempo(double ratio) override { tempo_ = ratio; }
  void Reset() override {
    input_.clear();
    read_ = 0.0;
  }
  double* GetInputBuffer(int frames) override {
    pending_.resize(static_cast<size_t>(frames) * 2);
    return pending_.data();
  }
  void PutSamples(int frames) override {
    if (input_.size() + frames * 2 > kCapacityValues) Compact();
    input_.insert(input_.end(), pending_.begin(), pending_.begin() + frames * 2);
  }
  void Flush() override {}
  bool HasNoInput() override { return input_.empty(); }
  int ReceiveSamples(int maxFrames, double* out) override {
    int written = 0;
    while (written < maxFrames) {
      const size_t frame = static_cast<size_t>(read_);
      if (2 * frame + 1 >= input_.size()) break;
      out[2 * written] = input_[2 * frame];
      out[2 * written + 1] = input_[2 * frame + 1];
      read_ += tempo_;
      ++written;
    }
    return written;
  }
  void SetQuality(int) override {}
  int GetReservedValue() override { return 0; }

 private:
  static constexpr size_t kCapacityValues = 1 << 16;
  void Compact() {
    const size_t used = std::min(input_.size(), 2 * static_cast<size_t>(read_));
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(used));
    read_ -= static_cast<double>(used / 2);
  }
  std::vector<double> input_;
  std::vector<double> pending_;
  double read_ = 0.0;
  double tempo_ = 1.0;
};

TEST_F(MixerRealTimeTest, WorkerAndMixerAllocateNothingOnceADeckPlays) {
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeConstantSignal(48000 * 20, 0.25, 0.25));
  track.deck->pitchShifter = std::make_unique<ReservedPitchShift>();
  engine::TogglePlayDeckA();
  ASSERT_TRUE(track.deck->playing);
  std::vector<double> out(kFramesPerCallback * 2);
  int64_t allocations = 0;
  int silentCallbacks = 0;
  for (int pass = 0; pass < 1000; ++pass) {
    // The user's actions, on the UI thread: five tempo steps up, one seek.
    if (pass % 100 == 50 && pass < 550) engine::IncreaseTempoDeckA();
    if (pass == 700) engine::StepForwardDeckA();
    AllocationWatch watch;
    engine::RunDeckWorkerPass();
    engine::MixDecks(out.data(), static_cast<int>(out.size()), 2);
    allocations += watch.count();
    if (out[0] == 0.0) ++silentCallbacks;
  }
  EXPECT_NEAR(track.deck->tempo, 1.5, 1e-9);
  EXPECT_TRUE(track.deck->playing);
  EXPECT_EQ(silentCallbacks, 0);
  EXPECT_EQ(allocations, 0);
}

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
