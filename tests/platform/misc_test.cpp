/*
 * Checks three independent platform helpers: SHA-1 as hex text, folder and path functions run on a
 * temporary directory, and message boxes answered by a replaceable sink.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/message_service.h"
#include "platform/paths.h"
#include "platform/sha1.h"
#include "support/temp_dir.h"

namespace {

TEST(Sha1, HexOfKnownTexts) {
  EXPECT_EQ(platform::Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(platform::Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // A path with a blank and a non-ASCII letter still gives 20 digest bytes, two hex digits each.
  EXPECT_EQ(platform::Sha1Hex("/music/Ä b.flac").size(), 40u);
}

TEST(Paths, FoldersAndNames) {
  testsupport::TempDir dir;
  EXPECT_TRUE(platform::MakeFolders(dir.File("a/b/c")));
  EXPECT_TRUE(platform::IsFolder(dir.File("a/b/c")));
  EXPECT_TRUE(platform::MakeFolders(dir.File("a/b/c")));  // existing is fine
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("a/file"), "x"));
  // A regular file in the middle of the path cannot become a folder, so this must fail.
  EXPECT_FALSE(platform::MakeFolders(dir.File("a/file/d")));
  EXPECT_TRUE(platform::IsRegularFile(dir.File("a/file")));
  // Only the slash separates; a backslash is an ordinary character of the name.
  EXPECT_EQ(platform::FileNamePart("/x/y\\z.so"), "y\\z.so");
  EXPECT_EQ(platform::FileNamePart("plain"), "plain");

  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::ListFolder(dir.File("a"), &entries));
  // Directory order is unspecified, so sorting puts "b" before "file" for the indexed checks. The
  // count of two also shows that "." and ".." are left out.
  std::sort(entries.begin(), entries.end(), [](auto& l, auto& r) { return l.name < r.name; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "b");
  EXPECT_TRUE(entries[0].isFolder);
  EXPECT_FALSE(entries[1].isFolder);
  EXPECT_FALSE(platform::ListFolder(dir.File("missing"), &entries));

  EXPECT_EQ(platform::ExecutableFolder().back(), '/');
}

TEST(MessageService, SinkGetsEveryBoxAndFallbackAnswersTheDefault) {
  struct Recorder : platform::MessageSink {
    std::vector<platform::MessageRequest> seen;
    // No differs from the fallback's Yes, so the answer shows who gave it.
    platform::MessageAnswer Show(const platform::MessageRequest& r) override {
      seen.push_back(r);
      return platform::MessageAnswer::No;
    }
  } recorder;
  platform::SetMessageSink(&recorder);
  EXPECT_EQ(platform::ShowMessage("text", "caption", platform::MessageButtons::YesNo),
            platform::MessageAnswer::No);
  // The recorder is a local object, so it is unset before it goes out of scope; later boxes get
  // the fallback's answer.
  platform::SetMessageSink(nullptr);
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].caption, "caption");
  EXPECT_EQ(platform::ShowMessage("t", "c", platform::MessageButtons::YesNoCancel),
            platform::MessageAnswer::Yes);
  EXPECT_EQ(platform::ShowMessage("t", "c", platform::MessageButtons::OkCancel), platform::MessageAnswer::Ok);
}

}  // namespace
