// The Debug build holds the audio thread and the deck worker to their rules:
// each fault planted on a marked thread ends the program with a message that
// names it, and what the rules allow goes on. The release build checks
// nothing, so these tests run only where assertions do.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../engine_test_helpers.h"
#include "engine/audio_thread/mixer.h"
#include "engine/deck_worker.h"
#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "platform/file_io.h"
#include "platform/priority_inheriting_mutex.h"
#include "platform/real_time_thread.h"
#include "pluginhost/pitch_shift.h"
#include "support/temp_dir.h"

namespace {

using enginetest::EngineTest;
using enginetest::FakeTrack;
using enginetest::LoadFakeTrack;
using platform::RealTimeThread;
using platform::RealTimeThreadMark;

class RealTimeRulesTest : public EngineTest {
 protected:
  void SetUp() override {
#ifdef NDEBUG
    GTEST_SKIP() << "the release build checks nothing";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EngineTest::SetUp();
  }
};

// Keeps the compiler from dropping an allocation whose result goes unused.
void* volatile keep = nullptr;

void Allocate() {
  auto* memory = new std::vector<double>(64);
  keep = memory;
  delete memory;
}

void TakeGlobalStateLock() { std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock()); }

TEST_F(RealTimeRulesTest, AudioThreadMayNotAllocateOrTakeTheGlobalStateLock) {
  EXPECT_DEATH(
      {
        RealTimeThreadMark mark(RealTimeThread::kAudio);
        Allocate();
      },
      "real-time rule broken: the audio thread allocated memory");
  EXPECT_DEATH(
      {
        RealTimeThreadMark mark(RealTimeThread::kAudio);
        TakeGlobalStateLock();
      },
      "real-time rule broken: the audio thread took a lock not made for it");
}

TEST_F(RealTimeRulesTest, DeckWorkerMayNotTakeALockMadeForOrdinaryThreads) {
  platform::PriorityInheritingMutex ordinary;
  EXPECT_DEATH(
      {
        RealTimeThreadMark mark(RealTimeThread::kDeckWorker);
        std::lock_guard<platform::PriorityInheritingMutex> lock(ordinary);
      },
      "real-time rule broken: the deck worker took a lock not made for it");
}

// Passes samples through and allocates a scratch buffer on every block, as a
// shifter that grows its buffers would.
class AllocatingPitchShift : public PitchShift {
 public:
  void SetSampleRate(double) override {}
  void SetChannels(int) override {}
  void SetPitch(double) override {}
  void Reserved() override {}
  void SetTempo(double) override {}
  void Reset() override { held_.clear(); }
  double* GetInputBuffer(int frames) override {
    input_.resize(static_cast<size_t>(frames) * 2);
    return input_.data();
  }
  void PutSamples(int frames) override {
    held_.assign(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(frames) * 2);
  }
  void Flush() override {}
  bool HasNoInput() override { return held_.empty(); }
  int ReceiveSamples(int maxFrames, double* out) override {
    const std::vector<double> scratch(held_);  // the fault
    const int frames = std::min(maxFrames, static_cast<int>(scratch.size() / 2));
    std::copy_n(scratch.begin(), frames * 2, out);
    held_.clear();
    return frames;
  }
  void SetQuality(int) override {}
  int GetReservedValue() override { return 0; }

 private:
  std::vector<double> input_;
  std::vector<double> held_;
};

// A deck is made ready before it is handed over, so the worker allocates
// for no deck, playing or not.
TEST_F(RealTimeRulesTest, DeckWorkerMayNotAllocateEvenForADeckThatDoesNotPlay) {
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeConstantSignal(48000, 0.5, 0.5));
  track.deck->pitchShifter = std::make_unique<AllocatingPitchShift>();
  EXPECT_DEATH(
      {
        RealTimeThreadMark mark(RealTimeThread::kDeckWorker);
        engine::RunDeckWorkerPass();
      },
      "real-time rule broken: the deck worker allocated memory");
}

TEST_F(RealTimeRulesTest, DeckWorkerMayNotReadAFileWaitOnAConditionOrTakeAPlainLock) {
  testsupport::TempDir dir;
  const std::string path = dir.File("file");
  ASSERT_TRUE(testsupport::WriteFileBytes(path, std::string(100, 'x')));
  EXPECT_DEATH(
      {
        platform::FileReader reader(path);
        char bytes[10];
        RealTimeThreadMark mark(RealTimeThread::kDeckWorker);
        reader.Read(bytes, sizeof bytes);
      },
      "real-time rule broken: the deck worker read a file");
  EXPECT_DEATH(
      {
        std::mutex mutex;
        std::condition_variable changed;
        std::unique_lock<std::mutex> lock(mutex);
        RealTimeThreadMark mark(RealTimeThread::kDeckWorker);
        changed.wait_for(lock, std::chrono::milliseconds(1));
      },
      "real-time rule broken: the deck worker waited on a condition variable");
  EXPECT_DEATH(
      {
        std::mutex plain;
        RealTimeThreadMark mark(RealTimeThread::kAudio);
        plain.lock();
      },
      "real-time rule broken: the audio thread took a lock not made for it");
}

TEST_F(RealTimeRulesTest, MixerKeepsToTheAudioThreadsRules) {
  FakeTrack track = LoadFakeTrack(engine::kDeckA, testsupport::MakeConstantSignal(48000, 0.5, 0.5));
  track.deck->playing = true;
  engine::RunDeckWorkerPass();
  HeapBuf buffer;
  ASSERT_TRUE(buffer.Resize(512 * 2 * static_cast<int>(sizeof(double))));
  for (int callback = 0; callback < 10; ++callback) engine::MixerRenderCallback(&buffer, 512 * 2, 2);
  EXPECT_EQ(static_cast<const double*>(buffer.Get())[0], 0.5);
  EXPECT_EQ(platform::CurrentRealTimeThread(), RealTimeThread::kNone);  // the mark ends with the callback
}

}  // namespace
