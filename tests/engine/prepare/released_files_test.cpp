// The slow parts of replacing a track, deleting the old cache file (seconds
// for a long track) and opening the new one's files and tags, happen while
// the GlobalStateLock is free, so that the deck worker keeps the other deck
// playing meanwhile.
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "media_loader_fixture.h"
#include "platform/paths.h"

namespace {

using namespace loadertest;

// Long enough for any thread to take a free lock, however loaded the
// machine; a lock held across the wait makes the answer false.
constexpr auto kLockWait = std::chrono::seconds(3);

// Asks another thread to take the GlobalStateLock and tells whether it got
// it in time. The threads that did not are kept until the end of the test,
// which is when the caller has let the lock go.
class LockProbe {
 public:
  bool AnotherThreadTakesTheLock() {
    waits_.push_back(std::async(std::launch::async, [] {
      std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    }));
    return waits_.back().wait_for(kLockWait) == std::future_status::ready;
  }

 private:
  std::vector<std::future<void>> waits_;
};

struct Watched {
  std::vector<std::string> deleted;
  int deletedUnderTheLock = 0;
  int tagReadsUnderTheLock = 0;
};

void Watch(Watched& watched, LockProbe& probe) {
  Loader().SetFileRemover([&watched, &probe](const std::string& file) {
    if (!probe.AnotherThreadTakesTheLock()) ++watched.deletedUnderTheLock;
    watched.deleted.push_back(file);
    platform::RemoveFile(file);
  });
  enginetest::SetFakeTaggerWatcher([&watched, &probe](const std::string&) {
    if (!probe.AnotherThreadTakesTheLock()) ++watched.tagReadsUnderTheLock;
  });
}

TEST_F(MediaLoaderTest, ReplacedTracksAreDeletedWithTheGlobalStateLockFree) {
  struct Case {
    const char* what;
    const char* gone;  // the track whose files must go
    std::function<void()> act;
  } const cases[] = {
      {"the hand-over replaces deck B's track", "/music/old.flac",
       [] { Prepare("/music/new.flac", engine::kDeckB); }},
      {"an eject under the lock, as the keys and menus do", "/music/old.flac",
       [] {
         {
           std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
           engine::EjectDeckB();
         }
         Loader().RunPendingJob();  // the loader thread's next poll, with no job
       }},
      {"the hand-over finds deck B busy and drops the new track", "/music/new.flac",
       [] {
         engine::DeckAt(engine::kDeckB)->cueHeld = true;
         Prepare("/music/new.flac", engine::kDeckB);
         engine::DeckAt(engine::kDeckB)->cueHeld = false;
       }},
  };
  for (const Case& c : cases) {
    AddTrack("/music/old.flac", Sine(1.0, 48000.0));
    AddTrack("/music/new.flac", Sine(1.0, 48000.0));
    Prepare("/music/old.flac", engine::kDeckB);
    ASSERT_TRUE(Exists(CacheOf("/music/old.flac"))) << c.what;

    LockProbe probe;
    Watched watched;
    Watch(watched, probe);
    c.act();

    EXPECT_EQ(watched.deletedUnderTheLock, 0) << c.what;
    EXPECT_EQ(watched.tagReadsUnderTheLock, 0) << c.what;
    EXPECT_NE(std::find(watched.deleted.begin(), watched.deleted.end(), CacheOf(c.gone)),
              watched.deleted.end())
        << c.what;
    EXPECT_FALSE(Exists(CacheOf(c.gone))) << c.what;
    EXPECT_FALSE(Exists(PeaksOf(c.gone))) << c.what;
    Loader().SetFileRemover(nullptr);
    enginetest::SetFakeTaggerWatcher(nullptr);
    engine::EjectDeckB();
    Loader().DeleteReleasedFiles();
  }
}

TEST_F(MediaLoaderTest, FilesReleasedButNotYetDeletedGoAtShutdown) {
  AddTrack("/music/a.flac", Sine(0.5, 48000.0));
  Prepare("/music/a.flac", engine::kDeckA);
  engine::EjectDeckA();
  EXPECT_EQ(Loader().ReferenceCount(CacheOf("/music/a.flac")), 0);
  EXPECT_TRUE(Exists(CacheOf("/music/a.flac")));  // the loader thread has not come round
  Loader().Shutdown();
  EXPECT_FALSE(Exists(CacheOf("/music/a.flac")));
  EXPECT_FALSE(Exists(PeaksOf("/music/a.flac")));
}

}  // namespace
