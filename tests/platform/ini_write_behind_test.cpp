// Settings written behind: a burst of writes becomes few replacements of
// the file, reads see every write at once, and a kill at any moment leaves
// a whole file.
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_replacement.h"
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

// The number of keys k0 .. in the file's text, a first part of the burst
// in order; above count when the text is torn or mixed.
int KeysOfABurst(const std::string& text, int count) {
  int keys = 0;
  while (keys <= count && text != BurstText(keys)) ++keys;
  return keys;
}

// The names in the folder that a replacement gives its temporary file.
std::vector<std::string> ReplacementFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (platform::IsReplacementFileName(entry.path().filename().string()))
      names.push_back(entry.path().filename().string());
  return names;
}

// Waits until the folder has seen the creation of its nth replacement file
// since the watch began; false once the writer has ended without one (a
// busy disk's slow syncs gather a burst into fewer replacements), or after
// the time.
bool WaitForReplacementFile(int watch, int nth, testsupport::Child& writer, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int seen = 0;
  alignas(inotify_event) char events[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{watch, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) {
      if (writer.ExitCodeWithin(std::chrono::milliseconds(0))) return false;
      continue;
    }
    const ssize_t length = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len > 0 && platform::IsReplacementFileName(event->name) && ++seen == nth) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return false;
}

// The calling thread at real-time priority for a scope, where the system
// allows it: a busy machine then still wakes it at once.
class ScopedRealTimePriority {
 public:
  ScopedRealTimePriority() {
    pthread_getschedparam(pthread_self(), &policy_, &parameters_);
    const sched_param realTime{20};
    raised_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime) == 0;
  }
  ~ScopedRealTimePriority() {
    if (raised_) pthread_setschedparam(pthread_self(), policy_, &parameters_);
  }

 private:
  int policy_ = SCHED_OTHER;
  sched_param parameters_{};
  bool raised_ = false;
};

// A writer killed in the middle of its burst: the file is always whole,
// holds what it held before, and its keys are a first part of the burst, in
// order, never a torn or mixed text. Some kills come as soon as a
// replacement's temporary file appears (the first, second or third of the
// burst), and six of them must be seen to fall inside the replacement: the
// killed writer leaves its temporary file behind. One that a busy machine
// let finish first, or a burst that had fewer replacements, is tried again.
// A kill outside any replacement (one that waits for the rename) leaves none
// and fails here. The others come at random moments.
TEST(IniWriteBehind, AKillInTheMiddleOfABurstLeavesAWholeFile) {
  const char* writer = std::getenv("INI_BURST_WRITER");
  ASSERT_TRUE(writer && *writer);
  TempDir dir;
  const std::string path = dir.File("bransomelle.ini");
  constexpr int kKeys = 600;
  constexpr int kKillsInAReplacement = 6;
  constexpr int kKillsAtRandom = 6;
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> killAfterMs(0, 900);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
  // Whether the writer left a replacement unfinished; the file it left is
  // checked either way.
  const auto killedInAReplacement = [&](bool whenOneBegins, int nth) {
    EXPECT_TRUE(WriteFileBytes(path, BurstText(0)));
    char drained[4096];
    while (::read(watch, drained, sizeof drained) > 0) {
    }
    testsupport::Child child = testsupport::Spawn(
        {{writer, path, std::to_string(kKeys)}, testsupport::SanitizerOptions(), "", -1, -1});
    EXPECT_TRUE(child.Unreaped());
    if (whenOneBegins) {
      ScopedRealTimePriority promptly;
      EXPECT_TRUE(WaitForReplacementFile(watch, nth, child, std::chrono::seconds(30)) || !child.Unreaped())
          << "the writer neither replaced the file nor ended";
      child.Signal(SIGKILL);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
    }
    child.Kill();
    const bool unfinished = ReplacementFilesIn(dir.path()).size() == 1;
    const std::string text = ReadFileBytes(path);
    EXPECT_LE(KeysOfABurst(text, kKeys), kKeys) << "left:\n" << text.substr(0, 400);
    platform::RemoveStaleReplacementFiles(dir.path());
    EXPECT_TRUE(ReplacementFilesIn(dir.path()).empty());
    return unfinished;
  };
  int inAReplacement = 0;
  int attempt = 0;
  for (; inAReplacement < kKillsInAReplacement && attempt < 3 * kKillsInAReplacement; ++attempt) {
    SCOPED_TRACE("kill " + std::to_string(attempt) + " as a replacement begins");
    if (killedInAReplacement(true, inAReplacement % 3 + 1)) ++inAReplacement;
    if (HasFailure()) break;
  }
  EXPECT_EQ(inAReplacement, kKillsInAReplacement) << "kills that fell inside a replacement";
  RecordProperty("kills_too_late_for_a_replacement", attempt - inAReplacement);
  for (int run = 0; run < kKillsAtRandom && !HasFailure(); ++run) {
    SCOPED_TRACE("kill " + std::to_string(run) + " at random");
    killedInAReplacement(false, 0);
  }
  ::close(watch);
}

}  // namespace
