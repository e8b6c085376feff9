#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace {

TEST(IniFile, MissingFileAndKeyGiveDefaults) {
  testsupport::TempDir dir;
  IniFile ini(dir.File("settings.ini"));
  EXPECT_EQ(ini.ReadInt("preferences", "seek_step", 5), 5);
  EXPECT_EQ(ini.ReadString("preferences", "audio_system_name", "WaveOut"), "WaveOut");
  ASSERT_TRUE(ini.WriteString("preferences", "other", "x"));
  EXPECT_EQ(ini.ReadInt("preferences", "seek_step", 7), 7);
}

TEST(IniFile, IntegersReadLikeTheWindowsCall) {
  testsupport::TempDir dir;
  const std::string path = dir.File("settings.ini");
  struct Case {
    const char* stored;
    int expected;
  } cases[] = {
      {"42", 42},
      {"-1", -1},
      {"+7", 7},
      {"  12  ", 12},
      {"12abc", 12},
      {"abc", 0},
      {"", 99},
      {"0x10", 0},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::IniWriteString(path, "s", "k", c.stored));
    EXPECT_EQ(platform::IniReadInt(path, "s", "k", 99), c.expected) << "stored \"" << c.stored << "\"";
  }
}

TEST(IniFile, WriteIniIntStoresDecimalText) {
  testsupport::TempDir dir;
  IniFile ini(dir.File("bransomelle.ini"));
  ASSERT_TRUE(ini.WriteIniInt("main_wnd_x", -1, "bransomelle"));
  EXPECT_EQ(ini.ReadString("bransomelle", "main_wnd_x", ""), "-1");
  EXPECT_EQ(testsupport::ReadFileBytes(dir.File("bransomelle.ini")), "[bransomelle]\nmain_wnd_x=-1\n");
}

TEST(IniFile, SectionsAndKeysIgnoreCaseAndOtherLinesAreKept) {
  testsupport::TempDir dir;
  const std::string path = dir.File("s.ini");
  ASSERT_TRUE(testsupport::WriteFileBytes(path,
                                          "; a comment\n[Preferences]\nSeek_Step = 9 \nodd line\n\n"
                                          "[bransomelle]\nmain_wnd_w=800\n"));
  EXPECT_EQ(platform::IniReadInt(path, "preferences", "seek_step", 5), 9);
  ASSERT_TRUE(platform::IniWriteString(path, "PREFERENCES", "seek_step", "3"));
  ASSERT_TRUE(platform::IniWriteString(path, "preferences", "antidote", "4"));
  ASSERT_TRUE(platform::IniWriteString(path, "new", "k", "v"));
  EXPECT_EQ(testsupport::ReadFileBytes(path),
            "; a comment\n[Preferences]\nseek_step=3\nodd line\nantidote=4\n\n"
            "[bransomelle]\nmain_wnd_w=800\n[new]\nk=v\n");
}

TEST(IniFile, AudioSystemNameIsCutTo2047Characters) {
  testsupport::TempDir dir;
  IniFile ini(dir.File("s.ini"));
  EXPECT_STREQ(ini.ReadAudioSystemName(), "WaveOut");
  ASSERT_TRUE(ini.WriteString("preferences", "audio_system_name", std::string(3000, 'a').c_str()));
  EXPECT_EQ(std::string(ini.ReadAudioSystemName()), std::string(2047, 'a'));
}

TEST(IniFile, WriteIntoAMissingFolderFailsAndLeavesNothing) {
  testsupport::TempDir dir;
  IniFile ini(dir.File("missing/s.ini"));
  EXPECT_FALSE(ini.WriteIniInt("k", 1, "s"));
  EXPECT_EQ(ini.ReadInt("s", "k", 5), 5);
}

// Many threads writing their own keys and reading everyone's: a key once
// written is never seen missing (no torn or half-replaced file).
TEST(IniFile, ConcurrentWritersAndReadersNeverLoseAKey) {
  testsupport::TempDir dir;
  const std::string path = dir.File("s.ini");
  constexpr int kThreads = 8, kRounds = 40;
  std::atomic<int> written[kThreads];
  for (auto& w : written) w = -1;
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      IniFile ini(path);
      std::string key = "key" + std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        if (!ini.WriteIniInt(key.c_str(), round, "s")) failed = true;
        written[t] = round;
        for (int other = 0; other < kThreads; ++other) {
          int known = written[other];
          if (known < 0) continue;
          int seen = ini.ReadInt("s", ("key" + std::to_string(other)).c_str(), -1);
          if (seen < known) failed = true;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(failed);
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(platform::IniReadInt(path, "s", ("key" + std::to_string(t)).c_str(), -1), kRounds - 1);
}

}  // namespace
