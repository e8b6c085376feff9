/*
 * Checks how settings are read from and written to an INI file, through IniFile objects and
 * through the free functions that take a path. The tests run from defaults and number parsing,
 * through the exact bytes a write leaves, to unreadable files, file modes, links and concurrent
 * threads. A write changes one key and must keep the rest, so a file that cannot be read in full
 * must not be written. The injected read calls are process-wide state and have to be reset after
 * use.
 */
#include "platform/ini_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
  // Creates the file and the section, so the next read meets a missing key rather than a missing
  // file. Its new default, 7, shows that the first default was not stored.
  ASSERT_TRUE(ini.WriteString("preferences", "other", "x"));
  EXPECT_EQ(ini.ReadInt("preferences", "seek_step", 7), 7);
}

TEST(IniFile, IntegersReadLikeTheWindowsCall) {
  testsupport::TempDir dir;
  const std::string path = dir.File("settings.ini");
  // Parsing stops at the first character that is no digit, so "12abc" gives 12, "0x10" gives 0 and
  // "abc" gives 0. Only an empty value yields the default, 99, and numbers too large for an int
  // are clamped to its limits.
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
    // Every case overwrites the same key, so a write that failed to replace the value would show
    // in the next case.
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
  // The key's line is rewritten with the caller's spelling and without blanks, while the section
  // header keeps its own: "Seek_Step = 9 " becomes "seek_step=3" under "[Preferences]".
  ASSERT_TRUE(platform::IniWriteString(path, "PREFERENCES", "seek_step", "3"));
  // A new key goes after the last non-blank line of its section, so the empty line before the next
  // section stays where it was. A new section goes to the end of the file.
  ASSERT_TRUE(platform::IniWriteString(path, "preferences", "antidote", "4"));
  ASSERT_TRUE(platform::IniWriteString(path, "new", "k", "v"));
  EXPECT_EQ(testsupport::ReadFileBytes(path),
            "; a comment\n[Preferences]\nseek_step=3\nodd line\nantidote=4\n\n"
            "[bransomelle]\nmain_wnd_w=800\n[new]\nk=v\n");
}

TEST(IniFile, AudioSystemNameIsCutTo2047Characters) {
  testsupport::TempDir dir;
  IniFile ini(dir.File("s.ini"));
  // No file exists yet, so this is the built-in default.
  EXPECT_STREQ(ini.ReadAudioSystemName(), "WaveOut");
  ASSERT_TRUE(ini.WriteString("preferences", "audio_system_name", std::string(3000, 'a').c_str()));
  EXPECT_EQ(std::string(ini.ReadAudioSystemName()), std::string(2047, 'a'));
}

TEST(IniFile, WriteIntoAMissingFolderFailsAndLeavesNothing) {
  testsupport::TempDir dir;
  IniFile ini(dir.File("missing/s.ini"));
  EXPECT_FALSE(ini.WriteIniInt("k", 1, "s"));
  // The failed write must not leave its value behind in the object either: the read gives the
  // default 5, not 1.
  EXPECT_EQ(ini.ReadInt("s", "k", 5), 5);
}

// Injected read calls: open fails, or the read fails after a number of
// successful chunks.
int g_openError = 0;
// Below zero no read fails, at zero every read fails, and a positive number is how many reads
// succeed first.
int g_chunksBeforeError = -1;
int g_readError = EIO;

int InjectedOpen(const char* path, int flags) {
  if (g_openError) {
    errno = g_openError;
    return -1;
  }
  return ::open(path, flags);
}

ssize_t InjectedRead(int fd, void* buffer, size_t bytes) {
  // The counter stays at zero once it gets there, so repeated reads keep failing until a test sets
  // it again.
  if (g_chunksBeforeError == 0) {
    errno = g_readError;
    return -1;
  }
  if (g_chunksBeforeError > 0) --g_chunksBeforeError;
  return ::read(fd, buffer, bytes);
}

const platform::IniFileReadCalls kInjectedCalls = {InjectedOpen, InjectedRead};

TEST(IniFile, FileThatCannotBeReadWholeIsNeverWrittenOver) {
  struct Case {
    const char* what;
    int openError;
    int chunksBeforeError;
  };
  // With one chunk before the error, the first read succeeds and takes the counter from 1 to 0,
  // and the second read fails with EIO.
  const Case cases[] = {
      {"open refused", EACCES, -1},
      {"I/O error at the first read", 0, 0},
      {"I/O error part-way", 0, 1},
  };
  // The first 8 KB chunk holds seek_step; main_wnd_x lies beyond it.
  const std::string original =
      "[preferences]\nseek_step=9\n; " + std::string(9000, 'x') + "\n[bransomelle]\nmain_wnd_x=100\n";
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    const std::string path = dir.File("bransomelle.ini");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, original));
    IniFile ini(path);
    g_openError = c.openError;
    platform::SetIniFileReadCalls(&kInjectedCalls);
    g_chunksBeforeError = c.chunksBeforeError;
    const bool written = ini.WriteIniInt("main_wnd_y", 5, "bransomelle");
    // The write may have used up the counter. Without this reset the part-way case would fail at
    // its first read and no longer test a partly read file.
    g_chunksBeforeError = c.chunksBeforeError;
    const int seekStep = ini.ReadInt("preferences", "seek_step", -1);
    g_chunksBeforeError = c.chunksBeforeError;
    const int x = ini.ReadInt("bransomelle", "main_wnd_x", -1);
    // The real calls must be back before the checks, as the last of them reads the file through
    // the same object and expects the stored 100.
    platform::SetIniFileReadCalls(nullptr);
    EXPECT_FALSE(written) << c.what;
    // seek_step was in the chunk that did arrive, yet the default must come back instead of 9.
    EXPECT_EQ(seekStep, -1) << c.what;  // a part of the file is not the file
    EXPECT_EQ(x, -1) << c.what;
    EXPECT_EQ(testsupport::ReadFileBytes(path), original) << c.what;
    EXPECT_EQ(ini.ReadInt("bransomelle", "main_wnd_x", -1), 100) << c.what;
  }

  // The same without injection: a folder in the file's place, and (for a
  // user the permissions bind) a file without read permission.
  testsupport::TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("folder.ini").c_str(), 0755), 0);
  EXPECT_FALSE(IniFile(dir.File("folder.ini")).WriteIniInt("k", 1, "s"));
  // Root reads files whatever their permission bits say, so the write would succeed and the check
  // would be wrong.
  if (::geteuid() != 0) {
    const std::string path = dir.File("locked.ini");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, original));
    // Mode 0200 lets the owner write but not read, so the refusal can only come from the failed
    // read.
    ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
    EXPECT_FALSE(IniFile(path).WriteIniInt("k", 1, "s"));
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(testsupport::ReadFileBytes(path), original);
  }
}

TEST(IniFile, ReplacedFileKeepsItsMode) {
  testsupport::TempDir dir;
  for (mode_t mode : {0600, 0640, 0664}) {
    // to_string gives the mode in decimal, so 0600 makes m384.ini; the names only need to differ.
    const std::string path = dir.File("m" + std::to_string(mode) + ".ini");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, "[s]\nk=1\n"));
    // chmod is not subject to the umask, so the file has exactly this mode before the write
    // replaces it.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(IniFile(path).WriteIniInt("k", 2, "s"));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
  }
  // A new file gets the usual mode, less the umask.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(IniFile(dir.File("new.ini")).WriteIniInt("k", 1, "s"));
  ::umask(mask);
  struct stat info;
  ASSERT_EQ(::stat(dir.File("new.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// A settings file kept as a link elsewhere is written there; the link stays.
TEST(IniFile, WriteThroughALinkReachesItsTarget) {
  testsupport::TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("synced").c_str(), 0755), 0);
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("synced/bransomelle.ini"), "[s]\nk=1\n"));
  ASSERT_EQ(::symlink("synced/bransomelle.ini", dir.File("bransomelle.ini").c_str()), 0);
  IniFile ini(dir.File("bransomelle.ini"));
  ASSERT_TRUE(ini.WriteIniInt("k", 2, "s"));
  EXPECT_EQ(testsupport::ReadFileBytes(dir.File("synced/bransomelle.ini")), "[s]\nk=2\n");
  struct stat info;
  // lstat does not follow the link, so it shows whether the write replaced the link with a regular
  // file.
  ASSERT_EQ(::lstat(dir.File("bransomelle.ini").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// The object keeps the reason of the first failed write until it is asked,
// so that a shut-down can tell the user its settings were not saved.
TEST(IniFile, FirstFailedWriteIsKeptUntilTaken) {
  testsupport::TempDir dir;
  IniFile ini(dir.File("bransomelle.ini"));
  EXPECT_TRUE(ini.WriteIniInt("k", 1, "s"));
  EXPECT_EQ(ini.TakeWriteFailure(), 0);
  // Putting a folder in the file's place makes the next write fail with EISDIR, even for root.
  ASSERT_EQ(::unlink(dir.File("bransomelle.ini").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.File("bransomelle.ini").c_str(), 0755), 0);
  EXPECT_FALSE(ini.WriteIniInt("k", 2, "s"));
  IniFile inMissingFolder(dir.File("none/bransomelle.ini"));
  EXPECT_FALSE(inMissingFolder.WriteString("s", "k", "3"));
  // A success through another object must not clear the failure that ini still holds.
  EXPECT_TRUE(IniFile(dir.File("other.ini")).WriteString("s", "k", "4"));
  EXPECT_EQ(ini.TakeWriteFailure(), EISDIR);
  // Taking the reason clears it, so a second call gives 0.
  EXPECT_EQ(ini.TakeWriteFailure(), 0);
  EXPECT_EQ(inMissingFolder.TakeWriteFailure(), ENOENT);
}

// Many threads writing their own keys and reading everyone's: a key once
// written is never seen missing (no torn or half-replaced file).
TEST(IniFile, ConcurrentWritersAndReadersNeverLoseAKey) {
  testsupport::TempDir dir;
  const std::string path = dir.File("s.ini");
  constexpr int kThreads = 8, kRounds = 40;
  // The last round each thread is known to have stored, or -1 before its first write.
  std::atomic<int> written[kThreads];
  for (auto& w : written) w = -1;
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Every thread has its own IniFile on the same path, so writes must be kept apart per file
      // and not just per object.
      IniFile ini(path);
      std::string key = "key" + std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        if (!ini.WriteIniInt(key.c_str(), round, "s")) failed = true;
        // Set only after the write has returned, so a reader that sees this round may expect it in
        // the file.
        written[t] = round;
        for (int other = 0; other < kThreads; ++other) {
          // Taken before the file is read. Rounds only grow, so having known 5 and then seeing 7
          // is fine, while 4, or -1 for a missing key, means a lost write. Reading in the other
          // order would report false failures.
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
