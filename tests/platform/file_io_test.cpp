#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 4096) & 0xff);
  return bytes;
}

class FileIoModes : public ::testing::TestWithParam<int> {};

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

  for (int readMode : {0, 1, 2, -1}) {
    platform::FileReader reader(path, readMode, 8192, 4);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.GetSize(), static_cast<int64_t>(bytes.size()));
    std::string back;
    char piece[1001];
    while (int got = reader.Read(piece, sizeof piece)) back.append(piece, static_cast<size_t>(got));
    EXPECT_EQ(back, bytes) << "read mode " << readMode;
    ASSERT_TRUE(reader.SetPosition(70000));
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
