/*
 * Checks that a file is replaced whole or not at all: text goes to a temporary file beside the
 * target, and Commit moves it into place. The tests cover awkward names, failures, leftovers of
 * killed writers and targets reached through symbolic links. Most work in a fresh temporary folder
 * and then list it, so a forgotten temporary shows up as an extra name. Failures are read from
 * ErrorNumber, which holds an errno value.
 */
#include "platform/file_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// A failed Write skips Commit, and the replacement is then destroyed uncommitted, which leaves the
// old file as it was.
bool Replace(const std::string& path, const std::string& text) {
  platform::FileReplacement replacement(path);
  return replacement.Write(text.data(), text.size()) && replacement.Commit();
}

// Names a user may have chosen: the longest a file system takes, and the
// names the earlier "<path>.tmp" scheme would have written over.
TEST(FileReplacement, FitsBesideAnyNameAndNeverTouchesAUsersFile) {
  TempDir dir;
  // 255 bytes is the usual Linux limit for one name, so a temporary named by adding a suffix to
  // this one could not be created.
  const std::string longest = dir.File(std::string(255, 'n'));
  ASSERT_TRUE(WriteFileBytes(longest, "old"));
  // Dropping four characters and adding ".tmp" gives 251 + 4 = 255 again, the name a scheme that
  // shortens to fit would pick.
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
    // The target is a folder, which goes unnoticed while the temporary beside it is opened and
    // written; only the move in Commit fails.
    platform::FileReplacement replacement(dir.File("folder.bpl"));
    ASSERT_TRUE(replacement.IsOpen());
    EXPECT_TRUE(replacement.Write("x", 1));
    EXPECT_FALSE(replacement.Commit());
    EXPECT_EQ(replacement.ErrorNumber(), EISDIR);
  }
  {
    ASSERT_TRUE(WriteFileBytes(dir.File("kept.bpl"), "old"));
    // Leaves the scope without Commit, so the destructor has to discard the temporary.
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
  // It has a well-formed temporary name but is not a regular file, so it must stay. Opening a FIFO
  // just to test its lock could also block.
  const std::string fifo = dir.File(".bransomelle-tmp-fifo00");
  ASSERT_TRUE(WriteFileBytes(stale, "half a file"));
  ASSERT_TRUE(WriteFileBytes(live, "being written"));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Each name misses the pattern in one way: no suffix, three characters, seven characters, a dot
  // among the six, and no leading dot.
  for (const char* name : {".bransomelle-tmp-", ".bransomelle-tmp-abc", ".bransomelle-tmp-abcdefg",
                           ".bransomelle-tmp-ab.def", "bransomelle-tmp-abcdef"})
    ASSERT_TRUE(WriteFileBytes(dir.File(name), "user's"));
  // A flock lock belongs to the open file description, so it conflicts with another open of the
  // file even within this process. Closing the descriptor releases it.
  const int liveFd = ::open(live.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

  ASSERT_TRUE(Replace(dir.File("bransomelle.ini"), "[s]\n"));
  ::close(liveFd);

  EXPECT_FALSE(platform::IsRegularFile(stale));
  EXPECT_EQ(ReadFileBytes(live), "being written");
  struct stat info;
  EXPECT_EQ(::lstat(fifo.c_str(), &info), 0);
  // The eight are the live file, the FIFO, the five lookalikes and the new bransomelle.ini.
  EXPECT_EQ(testsupport::SortedNamesIn(dir.path()).size(), 8u);

  // Once its writer is gone, the next run removes it too.
  platform::RemoveStaleReplacementFiles(dir.path());
  EXPECT_FALSE(platform::IsRegularFile(live));
}

// A file kept as a link into another folder (a synced one): the save goes to
// the file the link leads to, and the link stays a link.
struct LinkCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> links;  // link -> its target, as written
  const char* target;                                      // where the text ends up, in the test's folder
};

// A leading '@' stands for the test's folder, whose path is known only at run time. Other targets
// are relative to the folder holding the link, so "middle.bpl" means settings/middle.bpl.
const LinkCase kLinkCases[] = {
    {"RelativeTarget", {{"settings/list.bpl", "../synced/list.bpl"}}, "synced/list.bpl"},
    {"AbsoluteTarget", {{"settings/list.bpl", "@/synced/list.bpl"}}, "synced/list.bpl"},
    {"LinkToALink",
     {{"settings/list.bpl", "middle.bpl"}, {"settings/middle.bpl", "../synced/list.bpl"}},
     "synced/list.bpl"},
    {"DanglingLinkGetsItsTargetMade", {{"settings/list.bpl", "../synced/new.bpl"}}, "synced/new.bpl"},
};

// GoogleTest finds this by name and prints the case's name instead of the raw bytes of the struct.
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class FileReplacementOverLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(FileReplacementOverLinks, ReplacesTheFinalTargetAndKeepsTheLink) {
  const LinkCase& c = GetParam();
  TempDir dir;
  ASSERT_TRUE(platform::MakeFolders(dir.File("settings")));
  ASSERT_TRUE(platform::MakeFolders(dir.File("synced")));
  ASSERT_TRUE(WriteFileBytes(dir.File("synced/list.bpl"), "old"));
  for (const auto& [link, written] : c.links) {
    // "@/synced/list.bpl" becomes the folder's path followed by "/synced/list.bpl".
    const std::string target = written[0] == '@' ? dir.path() + (written + 1) : written;
    ASSERT_EQ(::symlink(target.c_str(), dir.File(link).c_str()), 0) << link;
  }

  ASSERT_TRUE(Replace(dir.File("settings/list.bpl"), "new"));

  EXPECT_EQ(ReadFileBytes(dir.File(c.target)), "new");
  for (const auto& [link, written] : c.links) {
    struct stat info;
    ASSERT_EQ(::lstat(dir.File(link).c_str(), &info), 0);
    // lstat looks at the link itself; a rename onto the link's own path would have left a regular
    // file here.
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
  }
  EXPECT_EQ(testsupport::SortedNamesIn(dir.File("settings")).size(), c.links.size());  // no temporary
}

// GoogleTest accepts only letters, digits and underscores in these names, which is why the cases
// are named without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, FileReplacementOverLinks, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileReplacement, ALoopOfLinksFailsAndChangesNothing) {
  TempDir dir;
  // symlink() does not need its target to exist, so the loop can be made one link at a time.
  ASSERT_EQ(::symlink("b.bpl", dir.File("a.bpl").c_str()), 0);
  ASSERT_EQ(::symlink("a.bpl", dir.File("b.bpl").c_str()), 0);
  platform::FileReplacement replacement(dir.File("a.bpl"));
  EXPECT_FALSE(replacement.IsOpen());
  EXPECT_EQ(replacement.ErrorNumber(), ELOOP);
  // Commit on a replacement that never opened must report failure and leave both links alone.
  EXPECT_FALSE(replacement.Commit());
  EXPECT_EQ(testsupport::SortedNamesIn(dir.path()), (std::vector<std::string>{"a.bpl", "b.bpl"}));
}

}  // namespace
