#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 4096) & 0xff);
  return bytes;
}

class FileIoModes : public ::testing::TestWithParam<int> {};

// A reader with a read-ahead reads only what is in memory: the caller that
// may wait asks, and comes back, as a deck worker's later pass would.
bool WaitUntilInMemory(platform::FileReader& reader, int64_t position, int length, bool backward) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!reader.InMemory(position, length, backward))
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// Every writer mode writes the exact bytes (unaligned sizes included) and
// every reader mode reads them back, with seeks, in odd-sized pieces.
TEST_P(FileIoModes, RoundTripInOddPieces) {
  testsupport::TempDir dir;
  const std::string path = dir.File("data.bin");
  const std::string bytes = Pattern(3 * 65536 + 1234);
  {
    platform::FileWriter writer(path, GetParam(), 8192, 2, 16);
    ASSERT_TRUE(writer.IsOpen());
    for (size_t done = 0; done < bytes.size(); done += 777) {
      int n = static_cast<int>(std::min<size_t>(777, bytes.size() - done));
      ASSERT_EQ(writer.Write(bytes.data() + done, n), n);
    }
    EXPECT_EQ(writer.GetPosition(), static_cast<int64_t>(bytes.size()));
    EXPECT_TRUE(writer.Close());
  }
  EXPECT_EQ(testsupport::ReadFileBytes(path), bytes);

  for (int readMode : {0, 1, 2, -1})
    for (bool readAhead : {false, true}) {
      SCOPED_TRACE(readAhead ? "with read-ahead" : "without read-ahead");
      platform::FileReader reader(path, readMode, 8192, 4, readAhead);
      ASSERT_TRUE(reader.IsOpen());
      EXPECT_EQ(reader.GetSize(), static_cast<int64_t>(bytes.size()));
      std::string back;
      char piece[1001];
      for (;;) {
        ASSERT_TRUE(WaitUntilInMemory(reader, reader.GetPosition(), sizeof piece, false));
        const int got = reader.Read(piece, sizeof piece);
        if (got == 0) break;
        back.append(piece, static_cast<size_t>(got));
      }
      EXPECT_EQ(back, bytes) << "read mode " << readMode;
      ASSERT_TRUE(reader.SetPosition(70000));
      ASSERT_TRUE(WaitUntilInMemory(reader, 70000, 10, false));
      ASSERT_EQ(reader.Read(piece, 10), 10);
      EXPECT_EQ(std::string(piece, 10), bytes.substr(70000, 10));
      ASSERT_TRUE(reader.SetPosition(static_cast<int64_t>(bytes.size()) + 5));
      EXPECT_EQ(reader.Read(piece, 10), 0);
      EXPECT_FALSE(reader.SetPosition(-1));
    }
}

// Piece sizes that cross buffer edges in every way: many tiny writes, pieces
// just off the buffer size, and one write larger than all buffers together
// (4096-byte buffers, at most two). Half the cases leave the closing to the
// destructor, which must still write everything queued.
TEST_P(FileIoModes, AwkwardWriteSizesKeepTheBytesWithOrWithoutClose) {
  struct Case {
    const char* name;
    std::vector<int> pieces;  // repeated until the data runs out
    size_t total;
    bool close;
  };
  const Case cases[] = {
      {"one byte at a time", {1}, 20000, true},
      {"three bytes, destructor", {3}, 20001, false},
      {"around the buffer size", {4095, 4097, 1, 4096}, 50000, true},
      {"larger than all buffers", {100003}, 100003, true},
      {"larger than all buffers, destructor", {5, 100003}, 100008, false},
      {"exact buffers", {4096}, 4 * 4096, false},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    const std::string path = dir.File("data.bin");
    const std::string bytes = Pattern(c.total);
    {
      platform::FileWriter writer(path, GetParam(), 4096, 1, 2);
      ASSERT_TRUE(writer.IsOpen()) << c.name;
      size_t done = 0;
      for (size_t i = 0; done < bytes.size(); ++i) {
        int n = static_cast<int>(std::min<size_t>(c.pieces[i % c.pieces.size()], bytes.size() - done));
        ASSERT_EQ(writer.Write(bytes.data() + done, n), n) << c.name;
        done += static_cast<size_t>(n);
      }
      EXPECT_EQ(writer.GetPosition(), static_cast<int64_t>(bytes.size())) << c.name;
      if (c.close) {
        EXPECT_TRUE(writer.Close()) << c.name;
      }
    }
    EXPECT_EQ(testsupport::ReadFileBytes(path), bytes) << c.name;
  }
}

// /dev/full fails every write. A small write is only buffered, so it succeeds;
// a write of three buffers cannot finish without the disk having taken the
// first, so its error shows there, and stays: later writes give 0 and Close
// reports it. Two buffers at most make this hold for the queued modes too.
TEST_P(FileIoModes, WriteErrorPartWayIsRecordedAndReportedByClose) {
  platform::FileWriter full("/dev/full", GetParam(), 4096, 1, 2);
  ASSERT_TRUE(full.IsOpen());
  EXPECT_EQ(full.Write("abc", 3), 3);
  const std::string block(3 * 4096, 'x');
  EXPECT_EQ(full.Write(block.data(), static_cast<int>(block.size())), 0);
  EXPECT_TRUE(full.HadError());
  EXPECT_EQ(full.Write("abc", 3), 0);
  EXPECT_FALSE(full.Close());
  EXPECT_TRUE(full.HadError());
}

INSTANTIATE_TEST_SUITE_P(WriterModes, FileIoModes, ::testing::Values(0, 1, 2, 3));

// Every read of the file, by which thread and where; the test waits for the
// read-ahead's reads, so that what it checks does not depend on timing.
struct ReadLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::thread::id, off_t>> reads;
} g_readLog;

ssize_t LoggedRead(int fd, void* buffer, size_t bytes, off_t offset) {
  const ssize_t got = ::pread(fd, buffer, bytes, offset);
  std::lock_guard<std::mutex> lock(g_readLog.mutex);
  g_readLog.reads.emplace_back(std::this_thread::get_id(), offset);
  g_readLog.changed.notify_all();
  return got;
}

int ReadsByThisThreadSince(size_t from) {
  std::lock_guard<std::mutex> lock(g_readLog.mutex);
  int count = 0;
  for (size_t i = from; i < g_readLog.reads.size(); ++i)
    count += g_readLog.reads[i].first == std::this_thread::get_id();
  return count;
}

size_t ReadsSoFar() {
  std::lock_guard<std::mutex> lock(g_readLog.mutex);
  return g_readLog.reads.size();
}

// A deck playing on, forward and then in reverse, as its source reads: it
// asks whether its next chunk is in memory and reads only then, and every
// read of the file is the read-ahead's, the first block of each direction
// too.
TEST(FileReader, ReadAheadMakesEveryReadInEitherDirection) {
  testsupport::TempDir dir;
  const std::string path = dir.File("cache.bin");
  constexpr int kBlock = 16384, kBlocks = 24, kChunk = 4096;
  const std::string bytes = Pattern(kBlock * kBlocks - 1000);
  ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
  platform::SetFileReadCall(&LoggedRead);
  for (int readMode : {0, 1, 2}) {
    SCOPED_TRACE("read mode " + std::to_string(readMode));
    {
      const size_t start = ReadsSoFar();
      platform::FileReader reader(path, readMode, kBlock, 3, true);
      std::string back;
      char chunk[kChunk];
      for (int64_t at = 0; at < static_cast<int64_t>(bytes.size()); at += kChunk) {
        ASSERT_TRUE(WaitUntilInMemory(reader, at, kChunk, false));
        const int got = reader.Read(chunk, kChunk);
        ASSERT_GT(got, 0);
        back.append(chunk, static_cast<size_t>(got));
      }
      EXPECT_EQ(back, bytes);
      EXPECT_EQ(ReadsByThisThreadSince(start), 0) << "forward";
    }
    {
      const size_t start = ReadsSoFar();
      platform::FileReader reader(path, readMode, kBlock, 3, true);
      std::string back;
      char chunk[kChunk];
      int64_t at = static_cast<int64_t>(bytes.size());
      while (at > 0) {
        const int length = static_cast<int>(std::min<int64_t>(kChunk, at));
        const int64_t from = at - length;
        ASSERT_TRUE(WaitUntilInMemory(reader, from, length, true));
        ASSERT_TRUE(reader.SetPosition(from));
        ASSERT_EQ(reader.Read(chunk, length), length);
        back.insert(0, chunk, static_cast<size_t>(length));
        at = from;
      }
      EXPECT_EQ(back, bytes);
      EXPECT_EQ(ReadsByThisThreadSince(start), 0) << "backward";
    }
  }
  platform::SetFileReadCall(nullptr);
}

TEST(FileReader, RefusesMissingFilesFoldersAndFifosWithoutBlocking) {
  testsupport::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  for (const std::string& path : {dir.File("missing"), dir.path(), dir.File("fifo")}) {
    platform::FileReader reader(path, 2, 262144, 3);
    EXPECT_FALSE(reader.IsOpen()) << path;
    char byte;
    EXPECT_EQ(reader.Read(&byte, 1), 0);
    EXPECT_EQ(reader.GetSize(), 0);
  }
}

TEST(FileWriter, WriteErrorsAreRecorded) {
  platform::FileWriter full("/dev/full", 1, 4096, 1, 1);
  ASSERT_TRUE(full.IsOpen());
  std::string block(8192, 'x');
  full.Write(block.data(), static_cast<int>(block.size()));
  EXPECT_FALSE(full.Close());
  EXPECT_TRUE(full.HadError());

  testsupport::TempDir dir;
  platform::FileWriter nowhere(dir.File("no/such/folder/x"), 1);
  EXPECT_FALSE(nowhere.IsOpen());
  EXPECT_EQ(nowhere.Write("x", 1), 0);
}

}  // namespace
