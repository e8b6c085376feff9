// A track whose file changed (another size or modification time) since its
// cache or peaks file was made is prepared anew; an unchanged one keeps
// sharing its cache file between the decks and reusing a peaks file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>

#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "engine/prepare/cache_naming.h"
#include "media_loader_fixture.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace {

using namespace loadertest;

constexpr double kRate = 48000.0;

std::vector<double> Level(double seconds, double level) {
  return testsupport::MakeConstantSignal(static_cast<int>(seconds * kRate), level, level);
}

std::string FolderOf(const std::string& file) { return file.substr(0, file.rfind('/')); }

// The first left value the deck's source plays.
double FirstValueOf(int deckIndex) {
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  PcmSource* source = engine::DeckAt(deckIndex)->source.get();
  if (!source) return -1.0;
  source->SetPosition(0.0);
  double frame[2] = {-1.0, -1.0};
  source->GetSamples(frame, 2);
  return frame[0];
}

// A track file in the folder, prepared into deck A with this audio.
std::string PreparedInDeckA(const testsupport::TempDir& music, std::vector<double> audio) {
  const std::string path = music.File("track.flac");
  testsupport::WriteFileBytes(path, "first");
  AddTrack(path, std::move(audio));
  loadertest::Loader().Load(path, engine::kDeckA);
  loadertest::Loader().RunPendingJob();
  return path;
}

// The ways a user's edit shows: the file is replaced by one of another size,
// or rewritten in place to the same size, a nanosecond later.
struct Change {
  const char* what;
  void (*apply)(const std::string& path);
};

void OtherSize(const std::string& path) { testsupport::WriteFileBytes(path, "the second version, longer"); }

void SameSizeLater(const std::string& path) {
  const auto before = std::filesystem::last_write_time(path);
  testsupport::WriteFileBytes(path, "second");
  std::filesystem::last_write_time(path, before + std::chrono::nanoseconds(1));
}

const Change kChanges[] = {{"another size", OtherSize}, {"the same size, 1 ns later", SameSizeLater}};

TEST_F(MediaLoaderTest, ChangedTrackGetsAFreshCacheWhileTheOtherDeckKeepsItsOwn) {
  for (const Change& change : kChanges) {
    testsupport::TempDir music;
    const std::string path = PreparedInDeckA(music, Level(3.0, 0.25));

    change.apply(path);
    AddTrack(path, Level(5.0, 0.5));
    Prepare(path, engine::kDeckB);

    EXPECT_DOUBLE_EQ(engine::DeckAt(engine::kDeckA)->length, 3.0) << change.what;
    EXPECT_DOUBLE_EQ(engine::DeckAt(engine::kDeckB)->length, 5.0) << change.what;
    EXPECT_EQ(FirstValueOf(engine::kDeckA), 0.25) << change.what;
    EXPECT_EQ(FirstValueOf(engine::kDeckB), 0.5) << change.what;
    EXPECT_EQ(Loader().ReferenceCount(CacheOf(path)), 1) << change.what;

    // Deck A lets its old version go: deck B's files stay, and go with B.
    engine::EjectDeckA();
    EXPECT_EQ(Loader().ReferenceCount(CacheOf(path)), 1) << change.what;
    EXPECT_EQ(testsupport::ReadFileBytes(CacheOf(path)).size(), 5u * 48000u * 4u) << change.what;
    EXPECT_TRUE(Exists(PeaksOf(path))) << change.what;
    engine::EjectDeckB();
    EXPECT_EQ(Loader().ReferenceCount(CacheOf(path)), 0) << change.what;
    Loader().DeleteReleasedFiles();
    EXPECT_EQ(testsupport::SortedNamesIn(FolderOf(CacheOf(path))), std::vector<std::string>{}) << change.what;
  }
}

TEST_F(MediaLoaderTest, UnchangedTrackStillSharesItsCacheFile) {
  testsupport::TempDir music;
  const std::string path = PreparedInDeckA(music, Level(3.0, 0.25));
  // A decoder that would now give other audio shows whether B shares A's
  // file or has its own written.
  AddTrack(path, Level(5.0, 0.5));
  Prepare(path, engine::kDeckB);
  EXPECT_EQ(Loader().ReferenceCount(CacheOf(path)), 2);
  EXPECT_DOUBLE_EQ(engine::DeckAt(engine::kDeckB)->length, 3.0);
  EXPECT_EQ(FirstValueOf(engine::kDeckB), 0.25);
}

// What a kill -9 with the track in a deck leaves in the cache folder: its
// cache file, its peaks file (here marked, to tell reuse from rewriting) and
// the record of the peaks file's origin; the loader's table is gone.
void LeaveFilesAsACrashWould(const std::string& path) {
  const std::string origin = testsupport::ReadFileBytes(engine::PeaksOriginPathFor(CacheOf(path)));
  ASSERT_FALSE(origin.empty());
  engine::EjectDeckA();
  Loader().DeleteReleasedFiles();
  ASSERT_FALSE(Exists(engine::PeaksOriginPathFor(CacheOf(path))));
  engine::CachePathFor(path, true);
  testsupport::WriteFileBytes(CacheOf(path), "stale");
  testsupport::WriteFileBytes(PeaksOf(path), "PEAK");
  testsupport::WriteFileBytes(engine::PeaksOriginPathFor(CacheOf(path)), origin);
}

TEST_F(MediaLoaderTest, PeaksFileOfAnEarlierRunIsReusedOnlyForTheSameTrack) {
  struct Case {
    const char* what;
    void (*apply)(const std::string& path);
    bool reused;
  } const cases[] = {
      {"unchanged", [](const std::string&) {}, true},
      {kChanges[0].what, kChanges[0].apply, false},
      {kChanges[1].what, kChanges[1].apply, false},
      {"no record beside it",
       [](const std::string& path) { platform::RemoveFile(engine::PeaksOriginPathFor(CacheOf(path))); },
       false},
  };
  for (const Case& c : cases) {
    testsupport::TempDir music;
    const std::string path = PreparedInDeckA(music, Level(1.0, 0.5));
    LeaveFilesAsACrashWould(path);

    c.apply(path);
    AddTrack(path, Level(1.0, 0.0));  // the edit made it silent
    Prepare(path, engine::kDeckA);
    const std::string peaks = testsupport::ReadFileBytes(PeaksOf(path));
    if (c.reused) {
      EXPECT_EQ(peaks, "PEAK") << c.what;
    } else {
      EXPECT_EQ(peaks, std::string(400 * 8, '\0')) << c.what;
    }
    EXPECT_EQ(testsupport::ReadFileBytes(CacheOf(path)).size(), 48000u * 4u) << c.what;
    EXPECT_TRUE(engine::DeckAt(engine::kDeckA)->loaded) << c.what;

    // At exit nothing of the run is left, the record included.
    Loader().Shutdown();
    EXPECT_EQ(testsupport::SortedNamesIn(FolderOf(CacheOf(path))), std::vector<std::string>{}) << c.what;
  }
}

}  // namespace
