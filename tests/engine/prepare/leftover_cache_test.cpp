// Cache files that a run which did not reach its shut-down left behind go at
// the next start, before the first load; the files of another instance that
// runs on the same (shared) settings folder stay, and so does whatever is
// not a cache file.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "media_loader_fixture.h"
#include "platform/paths.h"
#include "platform/usage_record.h"
#include "support/temp_dir.h"

namespace {

using namespace loadertest;
using testsupport::WriteFileBytes;

constexpr char kOtherUsersRecord[] = ".in_use-4242";

// A cache file with its peaks file and their record, as a run writes them.
std::vector<std::string> WriteCacheFiles(const std::string& cacheFolder, const std::string& name) {
  platform::MakeFolders(cacheFolder + name.substr(0, 2));
  std::vector<std::string> files;
  for (const char* extension : {"", ".pk", ".pk.origin"}) {
    files.push_back(cacheFolder + name + extension);
    EXPECT_TRUE(WriteFileBytes(files.back(), "x"));
  }
  return files;
}

bool AllExist(const std::vector<std::string>& files) {
  for (const std::string& file : files)
    if (!Exists(file)) return false;
  return true;
}

bool NoneExists(const std::vector<std::string>& files) {
  for (const std::string& file : files)
    if (Exists(file)) return false;
  return true;
}

class LeftoverCacheTest : public MediaLoaderTest {
 protected:
  std::string CacheFolder() const { return engine::CacheFolderOf(settings.folder()); }
};

TEST_F(LeftoverCacheTest, FilesOfGoneRunsGoWhileARunningInstancesStay) {
  const std::string cache = CacheFolder();
  const auto crashed = WriteCacheFiles(cache, "0a/00112233445566778899aabbccddeeff001122");
  // A record whose holder is gone lists files that are left all the same.
  const auto listedByGoneRun = WriteCacheFiles(cache, "0b/00112233445566778899aabbccddeeff001122");
  ASSERT_TRUE(WriteFileBytes(cache + ".in_use-777", "0b/00112233445566778899aabbccddeeff001122\n"));
  // A peaks file whose cache file is gone is left too.
  const std::string lonePeaks = cache + "0c/ffeeddccbbaa99887766554433221100ffeedd.pk";
  platform::MakeFolders(cache + "0c");
  ASSERT_TRUE(WriteFileBytes(lonePeaks, "x"));
  // Another user's instance runs on the same folder.
  platform::UsageRecord otherInstance(cache + kOtherUsersRecord);
  ASSERT_TRUE(otherInstance.Claimed());
  const auto othersFiles = WriteCacheFiles(cache, "0d/00112233445566778899aabbccddeeff001122");
  ASSERT_TRUE(otherInstance.Add("0d/00112233445566778899aabbccddeeff001122"));
  // Not the cache's: kept whatever they are.
  const std::vector<std::string> foreign = {cache + "0a/notes.txt", cache + "readme",
                                            cache + "0a/00112233445566778899aabbccddeeff00112"};
  for (const std::string& file : foreign) ASSERT_TRUE(WriteFileBytes(file, "x"));

  Loader().ClaimCacheFolder(settings.folder());
  // The loader thread is off in these tests; its next pass does this.
  Loader().DeleteReleasedFiles();

  EXPECT_TRUE(NoneExists(crashed));
  EXPECT_TRUE(NoneExists(listedByGoneRun));
  EXPECT_FALSE(Exists(lonePeaks));
  EXPECT_TRUE(AllExist(othersFiles));
  EXPECT_TRUE(AllExist(foreign));
}

// A job lists its track's cache name before it writes anything, so that an
// instance that starts meanwhile leaves the files alone; after the shut-down
// the record lists nothing that runs.
TEST_F(LeftoverCacheTest, AJobsFilesAreInUseUntilTheShutDown) {
  Loader().ClaimCacheFolder(settings.folder());
  AddTrack("/music/a.flac", Sine(0.5, 48000.0));
  Prepare("/music/a.flac", 0);
  ASSERT_TRUE(Exists(CacheOf("/music/a.flac")));

  std::set<std::string> inUse;
  ASSERT_TRUE(platform::UsageRecord::NamesInUse(CacheFolder(), ".in_use-", &inUse));
  EXPECT_EQ(inUse, std::set<std::string>{CacheOf("/music/a.flac").substr(CacheFolder().size())});

  Loader().Shutdown();
  inUse.clear();
  ASSERT_TRUE(platform::UsageRecord::NamesInUse(CacheFolder(), ".in_use-", &inUse));
  EXPECT_TRUE(inUse.empty());
}

// A record that cannot be read hides what its holder uses: nothing is
// deleted then.
TEST_F(LeftoverCacheTest, AnUnreadableRecordKeepsEveryFile) {
  const std::string cache = CacheFolder();
  const auto files = WriteCacheFiles(cache, "0a/00112233445566778899aabbccddeeff001122");
  // A folder in a record's place: root reads any file, whatever its mode.
  platform::MakeFolders(cache + ".in_use-31337");

  Loader().ClaimCacheFolder(settings.folder());
  Loader().DeleteReleasedFiles();
  EXPECT_TRUE(AllExist(files));
}

// Another instance that reads this user's record as it starts holds a
// shared lock on it for a moment: here until the descriptor is closed.
int HoldSharedLock(const std::string& record) {
  const int reader = ::open(record.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  EXPECT_GE(reader, 0);
  EXPECT_EQ(::flock(reader, LOCK_SH), 0);
  return reader;
}

std::string RecordOfThisUser(const std::string& cacheFolder) {
  return cacheFolder + platform::UsageRecord::NameForThisUser(".in_use-");
}

// The claim waits for a reader's moment.
TEST_F(LeftoverCacheTest, AReaderOfTheRecordAtTheStartIsWaitedFor) {
  const std::string cache = CacheFolder();
  const auto leftover = WriteCacheFiles(cache, "0a/00112233445566778899aabbccddeeff001122");
  const int reader = HoldSharedLock(RecordOfThisUser(cache));
  // Well inside the claim's patience.
  std::thread readerEnds([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::close(reader);
  });
  Loader().ClaimCacheFolder(settings.folder());
  readerEnds.join();
  Loader().DeleteReleasedFiles();
  EXPECT_TRUE(NoneExists(leftover));

  AddTrack("/music/a.flac", Sine(0.5, 48000.0));
  Prepare("/music/a.flac", 0);
  std::set<std::string> inUse;
  ASSERT_TRUE(platform::UsageRecord::NamesInUse(cache, ".in_use-", &inUse));
  EXPECT_EQ(inUse, std::set<std::string>{CacheOf("/music/a.flac").substr(cache.size())});
}

// A lock held for longer than the claim waits leaves the start without a
// claim: it deletes nobody's files and says so; the next job claims the
// record and lists its file.
TEST_F(LeftoverCacheTest, WithoutAClaimNothingIsDeletedAndTheNextJobClaims) {
  const std::string cache = CacheFolder();
  const auto leftover = WriteCacheFiles(cache, "0a/00112233445566778899aabbccddeeff001122");
  const int reader = HoldSharedLock(RecordOfThisUser(cache));
  testing::internal::CaptureStderr();
  Loader().ClaimCacheFolder(settings.folder());
  const std::string told = testing::internal::GetCapturedStderr();
  ::close(reader);
  Loader().DeleteReleasedFiles();
  EXPECT_TRUE(AllExist(leftover));
  EXPECT_NE(told.find("Bransomelle: cannot claim the record of the cache files in use in " + cache),
            std::string::npos)
      << told;

  AddTrack("/music/a.flac", Sine(0.5, 48000.0));
  Prepare("/music/a.flac", 0);
  std::set<std::string> inUse;
  ASSERT_TRUE(platform::UsageRecord::NamesInUse(cache, ".in_use-", &inUse));
  EXPECT_EQ(inUse, std::set<std::string>{CacheOf("/music/a.flac").substr(cache.size())});
}

}  // namespace
