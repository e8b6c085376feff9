// Settings written behind: a burst of writes becomes few replacements of
// the file, reads see every write at once, and a kill at any moment leaves
// a whole file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "platform/ini_file.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// Write-behind for the test's scope; every text is on disk at its end.
struct WriteBehind {
  WriteBehind() { platform::SetIniWriteBehind(true); }
  ~WriteBehind() { platform::SetIniWriteBehind(false); }
};

// The file a burst writer leaves after its first keys: the section it found
// and the keys k0 .. k<keys - 1>.
std::string BurstText(int keys) {
  std::string text = "[other]\nkept=1\n";
  if (keys > 0) text += "[s]\n";
  for (int i = 0; i < keys; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  return text;
}

TEST(IniWriteBehind, ABurstIsOneReplacementAndEveryReadSeesItsWrite) {
  TempDir dir;
  const std::string path = dir.File("bransomelle.ini");
  ASSERT_TRUE(WriteFileBytes(path, "[other]\nkept=1\n"));
  WriteBehind writeBehind;
  IniFile settings(path);
  const uint64_t before = platform::IniFileReplacementCount();
  constexpr int kKeys = 60;  // a playlist saving its columns writes about this many
  for (int i = 0; i < kKeys; ++i) {
    ASSERT_TRUE(settings.WriteIniInt(("k" + std::to_string(i)).c_str(), i, "s"));
    ASSERT_EQ(settings.ReadInt("s", ("k" + std::to_string(i)).c_str(), -1), i);
    ASSERT_EQ(IniFile(path).ReadInt("other", "kept", -1), 1);
  }
  platform::FlushIniFiles();
  // One, or two when a slow machine lets the gather time end inside the
  // burst.
  EXPECT_LE(platform::IniFileReplacementCount() - before, 2u);
  EXPECT_EQ(ReadFileBytes(path), BurstText(kKeys));
  EXPECT_EQ(settings.TakeWriteFailure(), 0);

  // Once on disk, the file is read again: a change by another program shows.
  ASSERT_TRUE(WriteFileBytes(path, "[s]\nk0=77\n"));
  EXPECT_EQ(settings.ReadInt("s", "k0", -1), 77);
  // And a write goes on from that text.
  ASSERT_TRUE(settings.WriteIniInt("k1", 5, "s"));
  platform::FlushIniFiles();
  EXPECT_EQ(ReadFileBytes(path), "[s]\nk0=77\nk1=5\n");
}

// A replacement that fails on the thread is told by the next
// TakeWriteFailure; its text stays pending for the next try.
TEST(IniWriteBehind, AFailedReplacementIsToldAndTheFileStaysAsItWas) {
  TempDir dir;
  WriteBehind writeBehind;
  IniFile inMissingFolder(dir.File("none/bransomelle.ini"));
  EXPECT_TRUE(inMissingFolder.WriteString("s", "k", "3"));
  EXPECT_EQ(inMissingFolder.ReadInt("s", "k", -1), 3);
  platform::FlushIniFiles();
  EXPECT_EQ(inMissingFolder.TakeWriteFailure(), ENOENT);
  EXPECT_EQ(inMissingFolder.TakeWriteFailure(), 0);
  EXPECT_EQ(inMissingFolder.ReadInt("s", "k", -1), 3);

  // A file that cannot be read whole is refused at once, as without
  // write-behind.
  const std::string folderAsFile = dir.File("folder.ini");
  ASSERT_EQ(::mkdir(folderAsFile.c_str(), 0755), 0);
  IniFile unreadable(folderAsFile);
  EXPECT_FALSE(unreadable.WriteString("s", "k", "1"));
  EXPECT_EQ(unreadable.TakeWriteFailure(), EISDIR);
}

// A writer killed at random moments of its burst: the file is always whole,
// holds what it held before, and its keys are a first part of the burst, in
// order, never a torn or mixed text.
TEST(IniWriteBehind, AKillInTheMiddleOfABurstLeavesAWholeFile) {
  const char* writer = std::getenv("INI_BURST_WRITER");
  ASSERT_TRUE(writer && *writer);
  TempDir dir;
  const std::string path = dir.File("bransomelle.ini");
  constexpr int kKeys = 600;
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> killAfterMs(0, 900);
  int partial = 0;
  for (int run = 0; run < 12; ++run) {
    ASSERT_TRUE(WriteFileBytes(path, BurstText(0)));
    testsupport::Child child = testsupport::Spawn(
        {{writer, path, std::to_string(kKeys)}, testsupport::SanitizerOptions(), "", -1, -1});
    ASSERT_TRUE(child.Unreaped());
    std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
    child.Kill();
    const std::string text = ReadFileBytes(path);
    int keys = 0;
    while (keys <= kKeys && text != BurstText(keys)) ++keys;
    ASSERT_LE(keys, kKeys) << "run " << run << " left:\n" << text.substr(0, 400);
    if (keys > 0 && keys < kKeys) ++partial;
  }
  // The kills are meant to fall inside bursts; say so when none did.
  if (partial == 0) std::printf("no kill fell inside a burst that had reached the disk\n");
}

}  // namespace
