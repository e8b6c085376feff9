// The folder scan: which files of a tree are taken and in which order.
#include "playlist/folder_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

using namespace ::playlist;

// A failed ASSERT here returns only from this helper, not from the test that called it. The path
// in the message then tells which step of building the tree went wrong.
void Touch(const std::string& path) { ASSERT_TRUE(testsupport::WriteFileBytes(path, "x")) << path; }
void Folder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }
void Link(const std::string& target, const std::string& link) {
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

TEST(PlaylistFolderScan, TakesMediaFilesOfTheWholeTreeInCaseInsensitivePathOrder) {
  testsupport::TempDir dir;
  const std::string root = dir.File("music");
  Folder(root);
  Touch(root + "/b.mp3");
  Touch(root + "/A.flac");
  Touch(root + "/d.wav");
  Touch(root + "/e.mp3.bak");
  Touch(root + "/noextension");
  Folder(root + "/sub");
  Touch(root + "/sub/c.MP3");
  Folder(root + "/.music");
  Touch(root + "/.music/f.Flac");
  Folder(root + "/folder.mp3");                   // a folder is never taken as a file
  Link(root + "/A.flac", root + "/linked.flac");  // a link to a file counts
  Link(root + "/missing.flac", root + "/dangling.mp3");
  Link(root, root + "/sub/loop");  // back up the tree: scanned once

  // The root goes in with a trailing slash, yet the expected paths have a single separator. The
  // whole path is compared with case ignored: '.' sorts before the letters, so .music comes first,
  // then A, b, linked and sub. The .wav, the .bak, the name with no extension and the dangling
  // link are left out.
  const std::vector<std::string> found = ScanFolderForMedia(root + "/", kScanExtensionList);
  const std::vector<std::string> expected = {root + "/.music/f.Flac", root + "/A.flac", root + "/b.mp3",
                                             root + "/linked.flac", root + "/sub/c.MP3"};
  EXPECT_EQ(found, expected);
}

TEST(PlaylistFolderScan, AFolderReachedTwiceIsScannedOnce) {
  testsupport::TempDir dir;
  Folder(dir.File("root"));
  Folder(dir.File("elsewhere"));
  Touch(dir.File("elsewhere/x.mp3"));
  Link(dir.File("elsewhere"), dir.File("root/one"));
  Link(dir.File("elsewhere"), dir.File("root/two"));
  // The one file can be reached as one/x.mp3 or two/x.mp3. Only the count is checked, so the test
  // does not depend on which link is followed first.
  EXPECT_EQ(ScanFolderForMedia(dir.File("root"), kScanExtensionList).size(), 1u);
}

TEST(PlaylistFolderScan, StopsWhenAskedAndListsNothingForAMissingFolder) {
  testsupport::TempDir dir;
  for (const char* name : {"1.flac", "2.flac", "3.flac"}) Touch(dir.File(name));
  int asked = 0;
  FolderScanCallbacks callbacks;
  // The first question gets false (1 > 1) and the second true (2 > 1). What was found before the
  // stop is still returned, here one of the three files.
  callbacks.stop = [&] { return ++asked > 1; };
  EXPECT_EQ(ScanFolderForMedia(dir.path(), kScanExtensionList, callbacks).size(), 1u);
  EXPECT_TRUE(ScanFolderForMedia(dir.File("absent"), kScanExtensionList).empty());
}

TEST(PlaylistFolderScan, PathsAreJoinedWithOneSeparator) {
  EXPECT_EQ(WithoutTrailingSeparator("/music/"), "/music");
  EXPECT_EQ(WithoutTrailingSeparator("/music//"), "/music");
  EXPECT_EQ(WithoutTrailingSeparator("/"), "/");
  EXPECT_EQ(JoinPath("/", "a.flac"), "/a.flac");
  EXPECT_EQ(JoinPath("/music/", "a.flac"), "/music/a.flac");
  EXPECT_EQ(JoinPath("/music", "a.flac"), "/music/a.flac");
  // A dot in a folder's name starts no extension, and of several dots in the file name only the
  // last counts.
  EXPECT_EQ(FileExtension("/a.b/c"), "");
  EXPECT_EQ(FileExtension("/a/c.tar.MP3"), ".MP3");
  EXPECT_LT(CompareFileNames("/m/a_", "/m/Ab"), 0);  // '_' is below 'b'
  EXPECT_EQ(CompareFileNames("/M/ABC", "/m/abc"), 0);
}

}  // namespace
