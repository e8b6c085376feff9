#include "platform/file_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

bool Replace(const std::string& path, const std::string& text) {
  platform::FileReplacement replacement(path);
  return replacement.Write(text.data(), text.size()) && replacement.Commit();
}

// Names a user may have chosen: the longest a file system takes, and the
// names the earlier "<path>.tmp" scheme would have written over.
TEST(FileReplacement, FitsBesideAnyNameAndNeverTouchesAUsersFile) {
  TempDir dir;
  const std::string longest = dir.File(std::string(255, 'n'));
  ASSERT_TRUE(WriteFileBytes(longest, "old"));
  ASSERT_TRUE(WriteFileBytes(longest.substr(0, longest.size() - 4) + ".tmp", "user's own"));
  ASSERT_TRUE(WriteFileBytes(dir.File("list.bpl.tmp"), "user's own too"));
  ASSERT_TRUE(Replace(longest, std::string(200000, 'a')));
  ASSERT_TRUE(Replace(dir.File("list.bpl"), "new"));

  EXPECT_EQ(ReadFileBytes(longest), std::string(200000, 'a'));
  EXPECT_EQ(ReadFileBytes(dir.File("list.bpl")), "new");
  EXPECT_EQ(ReadFileBytes(longest.substr(0, longest.size() - 4) + ".tmp"), "user's own");
  EXPECT_EQ(ReadFileBytes(dir.File("list.bpl.tmp")), "user's own too");
  EXPECT_EQ(testsupport::SortedNamesIn(dir.path()).size(), 4u);  // no temporary file left
}

TEST(FileReplacement, FailureLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  ASSERT_TRUE(platform::MakeFolders(dir.File("folder.bpl")));
  {
    platform::FileReplacement replacement(dir.File("folder.bpl"));
    ASSERT_TRUE(replacement.IsOpen());
    EXPECT_TRUE(replacement.Write("x", 1));
    EXPECT_FALSE(replacement.Commit());
    EXPECT_EQ(replacement.ErrorNumber(), EISDIR);
  }
  {
    ASSERT_TRUE(WriteFileBytes(dir.File("kept.bpl"), "old"));
    platform::FileReplacement abandoned(dir.File("kept.bpl"));
    abandoned.Write("new", 3);
  }
  EXPECT_EQ(ReadFileBytes(dir.File("kept.bpl")), "old");
  platform::FileReplacement missing(dir.File("no/such/folder/x"));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.ErrorNumber(), ENOENT);
  EXPECT_EQ(testsupport::SortedNamesIn(dir.path()), (std::vector<std::string>{"folder.bpl", "kept.bpl"}));
}

// What a writer killed before its rename leaves, beside what a live writer
// is working on and names that only look alike.
TEST(FileReplacement, StaleTemporariesGoAndLiveOnesStay) {
  TempDir dir;
  const std::string stale = dir.File(".bransomelle-tmp-Ab12cD");
  const std::string live = dir.File(".bransomelle-tmp-LIVE00");
  const std::string fifo = dir.File(".bransomelle-tmp-fifo00");
  ASSERT_TRUE(WriteFileBytes(stale, "half a file"));
  ASSERT_TRUE(WriteFileBytes(live, "being written"));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const char* name : {".bransomelle-tmp-", ".bransomelle-tmp-abc", ".bransomelle-tmp-abcdefg",
                           ".bransomelle-tmp-ab.def", "bransomelle-tmp-abcdef"})
    ASSERT_TRUE(WriteFileBytes(dir.File(name), "user's"));
  const int liveFd = ::open(live.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

  ASSERT_TRUE(Replace(dir.File("bransomelle.ini"), "[s]\n"));
  ::close(liveFd);

  EXPECT_FALSE(platform::IsRegularFile(stale));
  EXPECT_EQ(ReadFileBytes(live), "being written");
  struct stat info;
  EXPECT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_EQ(testsupport::SortedNamesIn(dir.path()).size(), 8u);

  // Once its writer is gone, the next run removes it too.
  platform::RemoveStaleReplacementFiles(dir.path());
  EXPECT_FALSE(platform::IsRegularFile(live));
}

}  // namespace
