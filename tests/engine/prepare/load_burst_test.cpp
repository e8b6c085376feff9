// Load requests that come while a job is being prepared: the thread that asks
// (the UI thread in the program) gets its answer at once, and the running job
// is neither changed nor joined by a second one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include "engine/global_state_lock.h"
#include "media_loader_fixture.h"

namespace {

using namespace loadertest;

// A decoder that stops inside the first block until it is let go, as a long
// track holds the loader for seconds.
class HeldTrack {
 public:
  explicit HeldTrack(const std::string& path) {
    AddTrack(path, Sine(1.0, 48000.0), 48000.0, [this](FakePcmSource& source) {
      source.onGetSamples = [this] {
        started_ = true;
        while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      };
    });
  }
  ~HeldTrack() { Release(); }
  bool started() const { return started_; }
  void Release() { released_ = true; }

 private:
  std::atomic<bool> started_{false};
  std::atomic<bool> released_{false};
};

TEST_F(MediaLoaderTest, LoadBurstDuringAPreparationNeverWaitsForIt) {
  Loader().SetBackgroundThreadEnabled(true);
  HeldTrack first("/music/long.flac");
  AddTrack("/music/other.flac", Sine(0.5, 48000.0));
  Loader().Load("/music/long.flac", engine::kDeckA);
  ASSERT_TRUE(WaitFor([&first] { return first.started(); }));

  // Shift+Left, Down, Shift+Right in one burst, then what the main window's
  // timers and an eject ask of the loader meanwhile.
  const auto asked = std::chrono::steady_clock::now();
  std::future<void> ui = std::async(std::launch::async, [] {
    Loader().Load("/music/long.flac", engine::kDeckA);
    Loader().Load("/music/other.flac", engine::kDeckB);
    Loader().Load("/music/other.flac", engine::kDeckA);
    EXPECT_TRUE(Loader().IsPending());
    EXPECT_EQ(Loader().Percent(), 0);
    Loader().ReleaseCacheFile(CacheOf("/music/not-listed.flac"));
  });
  // The job cannot end before it is let go, so an answer now is an answer
  // that did not wait for it.
  const bool answered = ui.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  const auto waitedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
  std::printf("the burst was answered after %lld ms\n", static_cast<long long>(waitedMs));
  first.Release();
  ui.wait();
  ASSERT_TRUE(answered);

  ASSERT_TRUE(WaitFor([] { return !Loader().IsPending(); }));
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  EXPECT_EQ(engine::DeckAt(engine::kDeckA)->title, "Title of /music/long.flac");
  EXPECT_FALSE(engine::DeckAt(engine::kDeckB)->loaded);
  EXPECT_EQ(Loader().ReferenceCount(CacheOf("/music/long.flac")), 1);
  EXPECT_EQ(Loader().ReferenceCount(CacheOf("/music/other.flac")), 0);
  EXPECT_FALSE(Exists(CacheOf("/music/other.flac")));
}

TEST_F(MediaLoaderTest, RequestWhileAJobWaitsForTheThreadIsRefused) {
  AddTrack("/music/a.flac", Sine(0.5, 48000.0));
  AddTrack("/music/b.flac", Sine(0.5, 48000.0));
  Loader().Load("/music/a.flac", engine::kDeckA);
  Loader().Load("/music/b.flac", engine::kDeckB);
  EXPECT_EQ(Loader().ReferenceCount(CacheOf("/music/b.flac")), 0);
  Loader().RunPendingJob();
  EXPECT_TRUE(engine::DeckAt(engine::kDeckA)->loaded);
  EXPECT_FALSE(engine::DeckAt(engine::kDeckB)->loaded);
  EXPECT_FALSE(Exists(CacheOf("/music/b.flac")));

  // Once the job has ended the next request is taken.
  Prepare("/music/b.flac", engine::kDeckB);
  EXPECT_TRUE(engine::DeckAt(engine::kDeckB)->loaded);
}

}  // namespace
