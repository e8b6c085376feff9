// A deck playing its cache file through the real source and read-ahead, on a
// disk made slow, short or failing through the read seam: the deck worker's
// pass never waits for the disk, a deck plays every frame of its track, and
// a jump to a set hot cue sounds at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../engine_test_helpers.h"
#include "engine/deck_worker.h"
#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "engine/prepare/antidote_source.h"
#include "engine/prepare/cache_format.h"
#include "platform/file_io.h"
#include "support/fake_pitch_shift.h"

namespace {

using enginetest::kTestRate;
using Clock = std::chrono::steady_clock;

constexpr int kBlockBytes = 16384;
constexpr int kFrameBytes = 16;  // doubles, stereo
constexpr double kTrackSeconds = 3.0;
constexpr int kTrackFrames = static_cast<int>(kTrackSeconds * kTestRate);

// The read seam: the test's own thread reads as usual; every other thread's
// read (the read-ahead's) at offset at or beyond slowFrom waits at a gate
// while it is closed. The read-ahead's read at shortAt comes back half short
// the first time, and every read at failAt fails with EIO.
struct Disk {
  std::mutex mutex;
  std::condition_variable changed;
  std::thread::id testThread;
  off_t slowFrom = -1;
  bool gateOpen = true;
  int waitingAtGate = 0;
  off_t shortAt = -1;
  bool shortDone = false;
  off_t failAt = -1;
  std::vector<off_t> reads;  // as they begin
  std::vector<off_t> done;   // as they end
} g_disk;

ssize_t SeamRead(int fd, void* buffer, size_t bytes, off_t offset) {
  {
    std::unique_lock<std::mutex> lock(g_disk.mutex);
    g_disk.reads.push_back(offset);
    g_disk.changed.notify_all();
    if (offset == g_disk.failAt) {
      errno = EIO;
      return -1;
    }
    if (offset == g_disk.shortAt && !g_disk.shortDone && std::this_thread::get_id() != g_disk.testThread) {
      g_disk.shortDone = true;
      return ::pread(fd, buffer, bytes / 2, offset);
    }
    if (g_disk.slowFrom >= 0 && offset >= g_disk.slowFrom &&
        std::this_thread::get_id() != g_disk.testThread) {
      ++g_disk.waitingAtGate;
      g_disk.changed.notify_all();
      g_disk.changed.wait(lock, [] { return g_disk.gateOpen; });
      --g_disk.waitingAtGate;
    }
  }
  const ssize_t got = ::pread(fd, buffer, bytes, offset);
  std::lock_guard<std::mutex> lock(g_disk.mutex);
  g_disk.done.push_back(offset);
  return got;
}

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto deadline = Clock::now() + limit;
  while (!condition())
    if (Clock::now() > deadline)
      return false;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

class DeckOnSlowDiskTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    settings_ = std::make_unique<enginetest::ScopedSettings>();
    settings_->SetInt("antidote", 4);
    settings_->SetInt("read_mode", 2);
    settings_->SetInt("read_buffer", kBlockBytes);
    settings_->SetInt("read_buffers", 3);
    {
      std::lock_guard<std::mutex> lock(g_disk.mutex);
      g_disk.testThread = std::this_thread::get_id();
      g_disk.slowFrom = -1;
      g_disk.gateOpen = true;
      g_disk.shortAt = -1;
      g_disk.shortDone = false;
      g_disk.failAt = -1;
      g_disk.reads.clear();
      g_disk.done.clear();
    }
    platform::SetFileReadCall(&SeamRead);
  }
  void TearDown() override {
    OpenGate();
    engine::DestroyPlayer();  // before the seam goes: the read-ahead may still read
    platform::SetFileReadCall(nullptr);
    settings_.reset();
    EngineTest::TearDown();
  }

  // Deck index's track: a ramp, frame f is (f + 1) / 65536 on the left, as
  // doubles, played through a pitch shifter that passes it on.
  engine::Deck& LoadRamp(int deckIndex) {
    const std::vector<double> ramp = testsupport::MakeRampSignal(kTrackFrames);
    std::vector<uint8_t> bytes;
    engine::EncodeCacheSamples(ramp.data(), static_cast<int>(ramp.size()), engine::kCacheFloat64, &bytes);
    const std::string path = settings_->folder() + "cache" + std::to_string(deckIndex);
    EXPECT_TRUE(testsupport::WriteFileBytes(path, std::string(bytes.begin(), bytes.end())));
    auto source = std::make_unique<engine::AntidoteSource>(nullptr);
    EXPECT_TRUE(source->Open(path));
    engine::Deck& deck = *engine::DeckAt(deckIndex);
    deck.length = source->GetLength();
    deck.source = std::move(source);
    deck.pitchShifter = std::make_unique<testsupport::FakePitchShift>();
    deck.loaded = true;
    return deck;
  }

  static void CloseGateFrom(off_t offset) {
    std::lock_guard<std::mutex> lock(g_disk.mutex);
    g_disk.slowFrom = offset;
    g_disk.gateOpen = false;
  }
  static void OpenGate() {
    std::lock_guard<std::mutex> lock(g_disk.mutex);
    g_disk.gateOpen = true;
    g_disk.changed.notify_all();
  }
  static bool ReadDoneAt(off_t offset) {
    std::lock_guard<std::mutex> lock(g_disk.mutex);
    for (off_t read : g_disk.done)
      if (read == offset) return true;
    return false;
  }
  static bool ReadWaitsAtGate() {
    std::lock_guard<std::mutex> lock(g_disk.mutex);
    return g_disk.waitingAtGate > 0;
  }

  // Plays the deck with worker passes and 512-frame callbacks until it
  // stops; the left values it sounds, silent periods left out. Paced, so
  // that the read-ahead keeps ahead of the play position as it does in
  // real time, and the reads of the middle blocks are its own.
  static std::vector<double> PlayToTheEnd(engine::Deck& deck) {
    deck.playing = true;
    std::vector<double> heard;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (deck.playing && Clock::now() < deadline) {
      engine::RunDeckWorkerPass();
      const std::vector<double> out = enginetest::Mix(512);
      for (size_t i = 0; i < out.size(); i += 2)
        if (out[i] != 0.0) heard.push_back(out[i]);
      std::this_thread::sleep_for(std::chrono::milliseconds(deck.QueuedBytes() == 0 ? 1 : 4));
    }
    return heard;
  }

  std::unique_ptr<enginetest::ScopedSettings> settings_;
};

// Frame f of the ramp on the left.
double RampAt(int frame) { return (frame + 1) / 65536.0; }

TEST_F(DeckOnSlowDiskTest, AMiddleBlockReadShortOnceIsReadAgainAndEveryFramePlays) {
  {
    std::lock_guard<std::mutex> lock(g_disk.mutex);
    g_disk.shortAt = 5 * kBlockBytes;
  }
  engine::Deck& deck = LoadRamp(engine::kDeckA);
  const std::vector<double> heard = PlayToTheEnd(deck);
  EXPECT_TRUE(g_disk.shortDone);
  ASSERT_EQ(heard.size(), static_cast<size_t>(kTrackFrames));
  for (int frame = 0; frame < kTrackFrames; ++frame) ASSERT_EQ(heard[frame], RampAt(frame)) << frame;
  EXPECT_EQ(deck.position.load(), deck.length);
}

TEST_F(DeckOnSlowDiskTest, AReadThatFailsForGoodStopsTheDeckWithOneLineNamingTheFile) {
  {
    std::lock_guard<std::mutex> lock(g_disk.mutex);
    g_disk.failAt = 5 * kBlockBytes;
  }
  engine::Deck& deck = LoadRamp(engine::kDeckA);
  testing::internal::CaptureStderr();
  const std::vector<double> heard = PlayToTheEnd(deck);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(deck.playing);
  // The whole chunks (2048 frames) before the failing block, in order.
  constexpr int kChunkBytes = 2048 * kFrameBytes;
  ASSERT_EQ(heard.size(), static_cast<size_t>(5 * kBlockBytes / kChunkBytes * 2048));
  for (size_t frame = 0; frame < heard.size(); ++frame)
    ASSERT_EQ(heard[frame], RampAt(static_cast<int>(frame)));
  EXPECT_EQ(said, "bransomelle: cannot read \"" + std::string(deck.source->GetFileName()) +
                      "\": Input/output error\n");
}

// Deck B jumps to a place never read, where the disk is slow; deck A plays
// on. While B's read waits at the gate, the worker's passes go on without
// it, deck A keeps sounding, another thread takes the GlobalStateLock, and
// deck B stays silent at its target.
TEST_F(DeckOnSlowDiskTest, AJumpToAnUnreadPlaceHoldsNeitherThePassNorTheLockNorTheOtherDeck) {
  engine::Deck& deckA = LoadRamp(engine::kDeckA);
  engine::Deck& deckB = LoadRamp(engine::kDeckB);
  ASSERT_TRUE(WaitFor([&] {
    engine::RunDeckWorkerPass();
    return enginetest::QueuedFrames(deckA) > 0 && enginetest::QueuedFrames(deckB) > 0;
  }));
  deckA.playing = true;
  deckB.playing = true;
  constexpr double kTarget = 2.0;
  const off_t targetBlock = static_cast<off_t>(kTarget * kTestRate) * kFrameBytes / kBlockBytes * kBlockBytes;
  CloseGateFrom(targetBlock);
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    deckB.Seek(kTarget);
  }

  std::atomic<bool> stop{false};
  std::atomic<int> passes{0};
  std::thread worker([&] {
    while (!stop) {
      engine::RunDeckWorkerPass();
      ++passes;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ASSERT_TRUE(WaitFor(ReadWaitsAtGate)) << "the read-ahead did not read the target";
  const int passesAtGate = passes;
  // With the read still held: passes end, the lock is free between them.
  EXPECT_TRUE(WaitFor([&] { return passes > passesAtGate + 20; }, std::chrono::seconds(10)));
  bool locked = false;
  for (const auto deadline = Clock::now() + std::chrono::seconds(10); !locked && Clock::now() < deadline;) {
    locked = engine::GlobalStateLock().try_lock();
    if (!locked) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  EXPECT_TRUE(locked) << "the worker held the GlobalStateLock while the disk read";
  if (locked) engine::GlobalStateLock().unlock();
  stop = true;
  if (!locked) {
    // The worker waits for the disk: it can only be joined once the read ends.
    OpenGate();
    worker.join();
    return;
  }
  worker.join();

  // Deck A is filled on through a second of callbacks (each once its own
  // read-ahead has caught up), and deck B adds nothing.
  int silentPeriods = 0;
  double lastA = 0.0;
  for (int period = 0; period < 94; ++period) {
    ASSERT_TRUE(WaitFor([&] {
      engine::RunDeckWorkerPass();
      return enginetest::QueuedFrames(deckA) >= 512;
    }));
    const std::vector<double> out = enginetest::Mix(512);
    if (out[0] == 0.0) ++silentPeriods;
    lastA = out[0];
  }
  EXPECT_TRUE(ReadWaitsAtGate());
  EXPECT_EQ(silentPeriods, 0) << "deck A went silent while deck B waited for the disk";
  EXPECT_LT(lastA, RampAt(static_cast<int>(kTarget * kTestRate)));  // deck A's ramp alone
  EXPECT_EQ(deckB.position.load(), kTarget);
  EXPECT_EQ(enginetest::QueuedFrames(deckB), 0);

  OpenGate();
  EXPECT_TRUE(WaitFor([&] {
    engine::RunDeckWorkerPass();
    return enginetest::QueuedFrames(deckB) > 0;
  }));
}

// The hot cue's first blocks are read when it is set, so a jump to it on a
// disk that has turned slow plays in the first pass after the key.
TEST_F(DeckOnSlowDiskTest, AJumpToASetHotCuePlaysWithoutWaitingForTheDisk) {
  engine::Deck& deck = LoadRamp(engine::kDeckA);
  constexpr double kCue = 2.0;
  const int cueFrame = static_cast<int>(kCue * kTestRate);
  const off_t cueBlock = static_cast<off_t>(cueFrame) * kFrameBytes / kBlockBytes * kBlockBytes;
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    deck.Seek(kCue);
    deck.SetHotCue(1);  // sets it, no pass has read there
    deck.ReleaseHotCue(1);
    deck.Seek(0.0);
  }
  // The point's blocks: its first whole read of 64 KiB and one more.
  ASSERT_TRUE(WaitFor([&] {
    for (int block = 0; block < 65536 / kBlockBytes + 2; ++block)
      if (!ReadDoneAt(cueBlock + block * kBlockBytes)) return false;
    return true;
  }));
  ASSERT_TRUE(WaitFor([&] {
    engine::RunDeckWorkerPass();
    return enginetest::QueuedFrames(deck) > 0;
  }));
  deck.playing = true;
  CloseGateFrom(0);  // from now on every read of the disk waits

  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    deck.SetHotCue(1);
  }
  // Every read of the disk now waits for ever; the wait only covers the
  // moment the read-ahead takes to mark its last read block held.
  ASSERT_TRUE(WaitFor(
      [&] {
        engine::RunDeckWorkerPass();
        return enginetest::QueuedFrames(deck) > 0;
      },
      std::chrono::seconds(5)));
  const std::vector<double> out = enginetest::Mix(512);
  EXPECT_EQ(out[0], RampAt(cueFrame));
  EXPECT_EQ(out[2 * 511], RampAt(cueFrame + 511));
}

}  // namespace
