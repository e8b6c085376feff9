// The plug-in's file input, reached directly: the disk reader, FFmpeg's
// custom I/O callbacks and the bound on failing reads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "disk_reader.h"
#include "ffmpeg_tagger.h"
#include "media_input.h"
#include "rate_converter.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

extern "C" {
#include <libavutil/log.h>
}

namespace gen {
namespace {

TEST(GenFileInput, SeekCallbackFollowsWhence) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("4k.mp3"), std::string(4096, 'x')));
  DiskReader reader(dir.File("4k.mp3"));
  ASSERT_TRUE(reader.IsOpen());
  // A position other than 0 makes it visible if the size query below moves the reader.
  ASSERT_TRUE(reader.SetPosition(17));
  EXPECT_EQ(SeekCallback(&reader, 0, AVSEEK_SIZE), 4096);
  int64_t position = 0;
  ASSERT_TRUE(reader.GetPosition(&position));
  EXPECT_EQ(position, 17);  // asking for the size does not move

  // The three seeks build on each other: 100 from the start, then 100 + 10 = 110, then 4096 - 96 =
  // 4000 from the end.
  EXPECT_EQ(SeekCallback(&reader, 100, SEEK_SET), 100);
  EXPECT_EQ(SeekCallback(&reader, 10, SEEK_CUR), 110);
  EXPECT_EQ(SeekCallback(&reader, -96, SEEK_END), 4000);
  // Any other whence is an error, and so is SEEK_SET with the force flag added, because the flag
  // is not stripped. A target before the start fails too.
  EXPECT_EQ(SeekCallback(&reader, 0, 3), AVERROR(EIO));
  EXPECT_EQ(SeekCallback(&reader, 0, SEEK_SET | AVSEEK_FORCE), AVERROR(EIO));
  EXPECT_EQ(SeekCallback(&reader, -1, SEEK_SET), AVERROR(EIO));

  uint8_t buffer[200];
  EXPECT_EQ(SeekCallback(&reader, 4000, SEEK_SET), 4000);
  // From 4000 there are 96 bytes left, so the read is short. The next one must give AVERROR_EOF,
  // as FFmpeg does not take 0 for the end of a file.
  EXPECT_EQ(ReadPacketCallback(&reader, buffer, 200), 96);
  EXPECT_EQ(ReadPacketCallback(&reader, buffer, 200), AVERROR_EOF);
}

// A FIFO would block the opening thread until a writer came; folders and
// missing files have nothing to read.
TEST(GenFileInput, OnlyRegularFilesAreOpened) {
  testsupport::TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe.flac").c_str(), 0600), 0);
  std::filesystem::create_directories(dir.File("folder.flac"));
  for (const char* name : {"pipe.flac", "folder.flac", "missing.flac"}) {
    DiskReader reader(dir.File(name));
    EXPECT_FALSE(reader.IsOpen()) << name;
    // The calls must fail and also replace this 0 with -1, so a caller that ignores the result
    // does not take it for a real position.
    int64_t value = 0;
    EXPECT_FALSE(reader.GetSize(&value)) << name;
    EXPECT_FALSE(reader.GetPosition(&value)) << name;
    EXPECT_EQ(value, -1) << name;
    uint8_t buffer[16];
    EXPECT_EQ(ReadPacketCallback(&reader, buffer, 16), AVERROR_EOF) << name;
    // On a closed reader the size query answers 0, while a bad seek on an open one answers with an
    // error code.
    EXPECT_EQ(SeekCallback(&reader, 0, AVSEEK_SIZE), 0) << name;
  }
}

// Serves the first bytes of a file, then fails every read.
class FailingStream final : public ReadStream {
 public:
  FailingStream(std::string bytes, size_t goodBytes) : bytes_(std::move(bytes)), goodBytes_(goodBytes) {}
  int Read(void* buffer, int length) override {
    // Failed reads are counted as well, which is how the test sees whether they are repeated
    // without end.
    ++reads;
    if (position_ >= goodBytes_) return -1;
    // Cuts the read off at goodBytes_, so the good part is served completely and the next read is
    // the first to fail.
    size_t n = std::min<size_t>(static_cast<size_t>(length), goodBytes_ - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<int>(n);
  }
  bool GetPosition(int64_t* position) override {
    *position = static_cast<int64_t>(position_);
    return true;
  }
  // Accepts places beyond the good bytes; it is the read there that fails.
  bool SetPosition(int64_t position) override {
    if (position < 0) return false;
    position_ = static_cast<size_t>(position);
    return true;
  }
  // Reports the full size, so the reader has reason to expect more data after the failures begin.
  bool GetSize(int64_t* size) override {
    *size = static_cast<int64_t>(bytes_.size());
    return true;
  }
  bool IsStream() override { return false; }
  int reads = 0;

 private:
  std::string bytes_;
  size_t goodBytes_;
  size_t position_ = 0;
};

TEST(GenFileInput, ReadsThatKeepFailingEndTheStream) {
  av_log_set_level(AV_LOG_FATAL);
  testsupport::TempDir dir;
  testsupport::MediaSpec spec;
  spec.seconds = 3.0;
  ASSERT_TRUE(testsupport::WriteMediaFile(dir.File("a.flac"), spec));
  std::string bytes = testsupport::ReadFileBytes(dir.File("a.flac"));
  auto stream = std::make_unique<FailingStream>(bytes, bytes.size() / 3);
  // Ownership moves into the MediaFile, so this pointer is good just while file holds the stream.
  FailingStream* failing = stream.get();
  MediaFile file;
  // Opening succeeds because the headers lie within the first third of the file.
  ASSERT_TRUE(file.Open(std::move(stream)));
  const AVCodec* decoder = nullptr;
  int index = file.FindDecodableStream(AVMEDIA_TYPE_AUDIO, &decoder);
  ASSERT_GE(index, 0);
  AVPacket* packet = av_packet_alloc();
  int packets = 0;
  // The cap turns an endless flow of packets into a failed check and not a hung test. Each packet
  // has to be released before the next read reuses it.
  while (file.ReadPacketOf(index, packet) == PacketRead::Packet && packets < 100000) {
    av_packet_unref(packet);
    ++packets;
  }
  av_packet_free(&packet);
  EXPECT_LT(packets, 100000);
  // A reader that kept retrying would pass the packet check but run up this count.
  EXPECT_LT(failing->reads, 10000);
}

TEST(GenFileInput, NumericTagValues) {
  // The whole text must be digits, so "7/12" gives 0 and not 7. INT_MAX is the largest value that
  // comes through; one more gives 0 instead of wrapping.
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"7", 7},
               {"07", 7},
               {"7/12", 0},
               {"", 0},
               {"1999", 1999},
               {"1999-05-01", 0},
               {"2147483647", INT_MAX},
               {"2147483648", 0},
               {"-1", 0},
               {"+1", 0},
               {" 1", 0},
               {"99999999999999999999999", 0}};
  for (const Case& c : cases) EXPECT_EQ(DigitsTagValue(c.text), c.value) << c.text;
  EXPECT_EQ(DigitsTagValue(nullptr), 0);
}

TEST(GenFileInput, ResamplerSettingIsClamped) {
  // Below 4 the linear method is used. From 4 on the setting is the number of taps, rounded down
  // to an even number (5 gives 4, 8191 gives 8190) and held at 8192.
  struct Case {
    int setting;
    bool linear;
    int taps;
  } cases[] = {{INT_MIN, true, 0},  {-1, true, 0},       {0, true, 0},          {3, true, 0},
               {4, false, 4},       {5, false, 4},       {64, false, 64},       {8191, false, 8190},
               {8192, false, 8192}, {8193, false, 8192}, {INT_MAX, false, 8192}};
  for (const Case& c : cases) {
    ResamplerChoice choice = ChooseResampler(c.setting);
    EXPECT_EQ(choice.linear, c.linear) << c.setting;
    // The tap count has no meaning for the linear method, so the 0 in those cases is not compared.
    if (!c.linear) {
      EXPECT_EQ(choice.sincTaps, c.taps) << c.setting;
    }
  }
}

TEST(GenFileInput, TaggerRefusesAShortPathWithoutTouchingTheDisk) {
  testsupport::TempDir dir;
  std::string cwd = std::filesystem::current_path();
  // A valid file named "ab" lies in the current folder, so the refusal must come from the short
  // path and not from a file that is missing.
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(testsupport::WriteMediaFile("ab", testsupport::MediaSpec{}));
  FfmpegTagger tagger;
  EXPECT_FALSE(tagger.Open("ab"));
  EXPECT_FALSE(tagger.Open(nullptr));
  // The current folder belongs to the whole process, and it has to be left before the temporary
  // folder is removed.
  std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace gen
