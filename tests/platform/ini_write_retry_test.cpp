// Settings written behind whose replacement the disk refuses: the text stays
// what reads see and is tried again, so a setting made while the folder
// failed reaches the file once it can, and is told at the quit when it
// never could.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/ini_file.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

struct WriteBehind {
  WriteBehind() { platform::SetIniWriteBehind(true); }
  ~WriteBehind() { platform::SetIniWriteBehind(false); }
};

// The settings file in a folder that is missing until Restore.
struct FailingFolder {
  bool Restore() const { return ::mkdir(folder.c_str(), 0755) == 0; }
  TempDir dir;
  std::string folder = dir.File("settings");
  std::string path = folder + "/bransomelle.ini";
};

TEST(IniWriteRetry, ARefusedTextIsStillReadAndGoesWithTheNextWrite) {
  FailingFolder failing;
  WriteBehind writeBehind;
  IniFile settings(failing.path);
  ASSERT_TRUE(settings.WriteIniInt("k", 3, "s"));
  platform::FlushIniFiles();
  EXPECT_EQ(settings.ReadInt("s", "k", -1), 3);

  ASSERT_TRUE(failing.Restore());
  ASSERT_TRUE(settings.WriteIniInt("j", 4, "s"));
  platform::FlushIniFiles();
  EXPECT_EQ(ReadFileBytes(failing.path), "[s]\nk=3\nj=4\n");
  // Nothing was lost in the end.
  EXPECT_EQ(settings.TakeWriteFailure(), 0);
}

TEST(IniWriteRetry, TheFlushTriesARefusedTextAgainAndTellsOnlyWhatItCannotWrite) {
  FailingFolder failing;
  WriteBehind writeBehind;
  IniFile settings(failing.path);
  ASSERT_TRUE(settings.WriteIniInt("k", 3, "s"));
  platform::FlushIniFiles();
  // Refused again, with no write in between: told.
  platform::FlushIniFiles();
  EXPECT_EQ(settings.TakeWriteFailure(), ENOENT);
  EXPECT_EQ(settings.ReadInt("s", "k", -1), 3);

  ASSERT_TRUE(failing.Restore());
  platform::FlushIniFiles();
  EXPECT_EQ(ReadFileBytes(failing.path), "[s]\nk=3\n");
  EXPECT_EQ(settings.TakeWriteFailure(), 0);
}

// Write-behind switched off (the end of the run) tries once more; a text the
// disk refuses then is given up, told, and reads go back to the file.
TEST(IniWriteRetry, TheStopTriesOnceMoreThenGivesUpAndTells) {
  FailingFolder failing;
  IniFile settings(failing.path);
  {
    WriteBehind writeBehind;
    ASSERT_TRUE(settings.WriteIniInt("k", 3, "s"));
    platform::FlushIniFiles();
  }
  EXPECT_EQ(settings.TakeWriteFailure(), ENOENT);
  EXPECT_EQ(settings.ReadInt("s", "k", -1), -1);
  // Writes replace the file at once again.
  ASSERT_TRUE(failing.Restore());
  ASSERT_TRUE(settings.WriteIniInt("j", 4, "s"));
  EXPECT_EQ(ReadFileBytes(failing.path), "[s]\nj=4\n");
}

}  // namespace
