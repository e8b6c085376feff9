// The cache-file source over files written in the cache formats.
#include "engine/prepare/antidote_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "../engine_test_helpers.h"
#include "engine/output_rate.h"
#include "engine/prepare/cache_format.h"
#include "platform/file_io.h"

namespace {

using enginetest::ScopedSettings;

class AntidoteSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::PublishActiveSampleRate(44100.0); }
  void TearDown() override { engine::PublishActiveSampleRate(0.0); }

  // A cache file of frames ramp frames (see MakeRampSignal) in the format.
  std::string WriteCache(int frames, int format) {
    settings.SetInt("antidote", format);
    std::vector<double> ramp = testsupport::MakeRampSignal(frames);
    std::vector<uint8_t> bytes;
    engine::EncodeCacheSamples(ramp.data(), static_cast<int>(ramp.size()),
                               engine::CacheFormatFromSetting(format), &bytes);
    const std::string path = settings.folder() + "cachefile";
    EXPECT_TRUE(testsupport::WriteFileBytes(path, std::string(bytes.begin(), bytes.end())));
    return path;
  }

  std::unique_ptr<engine::AntidoteSource> OpenCache(const std::string& path) {
    auto source = std::make_unique<engine::AntidoteSource>(nullptr);
    EXPECT_TRUE(source->Open(path));
    return source;
  }

  // GetSamples for a caller that may wait: what is not in memory yet is
  // waited for, as the deck worker's later passes would.
  static int Samples(engine::AntidoteSource& source, double* buffer, int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int got = 0;
    while (got < count) {
      while (source.NextChunkWaitsForDisk() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const int n = source.GetSamples(buffer + got, count - got);
      got += n;
      if (n == 0 && !source.NextChunkWaitsForDisk()) break;
    }
    return got;
  }

  // The left values of the next frames the source delivers.
  static std::vector<double> LeftValues(engine::AntidoteSource& source, int count) {
    std::vector<double> values(static_cast<size_t>(count));
    const int n = Samples(source, values.data(), count);
    std::vector<double> left;
    for (int i = 0; i < n; i += 2) left.push_back(values[i]);
    return left;
  }

  ScopedSettings settings;
};

TEST_F(AntidoteSourceTest, LengthFollowsFileSizeFormatAndRate) {
  settings.SetInt("antidote", 0);
  const std::string path = settings.folder() + "bytes";
  testsupport::WriteFileBytes(path, std::string(176400, '\0'));
  EXPECT_EQ(OpenCache(path)->GetLength(), 1.0);
  settings.SetInt("antidote", 4);
  auto asDoubles = OpenCache(path);
  EXPECT_EQ(asDoubles->GetLength(), 0.25);
  EXPECT_EQ(asDoubles->GetBitsPerSample(), 64);
  EXPECT_STREQ(asDoubles->GetType(), "ANTIDOTE");
  EXPECT_EQ(asDoubles->GetFileName(), path);
  settings.SetInt("antidote", 9);  // read as 16-bit, as the loader writes it
  EXPECT_EQ(OpenCache(path)->GetBitsPerSample(), 16);

  engine::AntidoteSource missing(nullptr);
  EXPECT_FALSE(missing.Open(settings.folder() + "absent"));
  EXPECT_EQ(missing.GetLength(), 0.0);
  double value = 0.0;
  EXPECT_EQ(missing.GetSamples(&value, 1), 0);
}

TEST_F(AntidoteSourceTest, EveryFormatReadsBackTheRampForward) {
  const double precision[] = {0x1p-15, 0x1p-23, 0x1p-31, 1e-8, 0.0};
  for (int format = 0; format <= 4; ++format) {
    auto source = OpenCache(WriteCache(5000, format));
    std::vector<double> values(10000);
    int got = 0;
    while (int n = Samples(*source, values.data() + got, std::min(999, 10000 - got))) got += n;
    ASSERT_EQ(got, 10000) << format;
    for (int frame = 0; frame < 5000; ++frame) {
      ASSERT_NEAR(values[2 * frame], (frame + 1) / 65536.0, precision[format]) << format;
      ASSERT_NEAR(values[2 * frame + 1], -(frame + 1) / 65536.0, precision[format]) << format;
    }
    EXPECT_EQ(source->GetPosition(), source->GetLength());
  }
}

TEST_F(AntidoteSourceTest, SeekLandsOnTheFrameOfTheWholeMillisecond) {
  auto source = OpenCache(WriteCache(44100 * 12, 4));
  source->SetPosition(10.0);
  EXPECT_EQ(source->GetPosition(), 10.0);
  EXPECT_EQ(LeftValues(*source, 2)[0], (441000 + 1) / 65536.0);
  source->SetPosition(1.0009);  // 1000 ms: frame 44100
  EXPECT_EQ(LeftValues(*source, 2)[0], (44100 + 1) / 65536.0);
  source->SetPosition(-1.0);
  EXPECT_EQ(LeftValues(*source, 2)[0], 1 / 65536.0);
}

TEST_F(AntidoteSourceTest, PastTheEndGivesNothingAndStandsAtTheLength) {
  auto source = OpenCache(WriteCache(1000, 0));
  source->SetPosition(source->GetLength() + 1.0);
  double values[8];
  EXPECT_EQ(Samples(*source, values, 8), 0);
  EXPECT_EQ(source->GetPosition(), source->GetLength());
}

TEST_F(AntidoteSourceTest, ForwardEndDeliversTheLastValuesAtTheLength) {
  auto source = OpenCache(WriteCache(3000, 4));
  source->SetPosition(0.02);  // frame 882
  std::vector<double> values(2 * 2118);
  EXPECT_EQ(Samples(*source, values.data(), 2 * 2118), 2 * 2118);
  EXPECT_EQ(values[0], 883 / 65536.0);
  EXPECT_EQ(values[2 * 2117], 3000 / 65536.0);
  EXPECT_EQ(source->GetPosition(), source->GetLength());
  EXPECT_EQ(Samples(*source, values.data(), 2000), 0);
}

TEST_F(AntidoteSourceTest, ReverseDeliversFramesBackwardsDownToTheStart) {
  auto source = OpenCache(WriteCache(10000, 4));
  source->SetPosition(0.1);  // frame 4410
  source->SetReverse(true);
  std::vector<double> values(2 * 7000);
  int got = 0;
  while (int n = Samples(*source, values.data() + got, std::min(1001, 14000 - got))) got += n;
  ASSERT_EQ(got, 2 * 4410);
  for (int k = 0; k < 4410; ++k) {
    ASSERT_EQ(values[2 * k], (4410 - k) / 65536.0) << k;
    ASSERT_EQ(values[2 * k + 1], -(4410 - k) / 65536.0) << k;
  }
  EXPECT_EQ(source->GetPosition(), 0.0);

  // Turning forward again at the start does not clear the end: the source
  // stays there until it is moved.
  source->SetReverse(false);
  EXPECT_EQ(Samples(*source, values.data(), 100), 0);
  EXPECT_EQ(source->GetPosition(), source->GetLength());
  source->SetPosition(0.0);
  EXPECT_EQ(LeftValues(*source, 2)[0], 1 / 65536.0);
}

TEST_F(AntidoteSourceTest, ReadThatFindsNothingBeforeTheEndEndsTheSource) {
  const std::string path = WriteCache(44100, 0);
  auto source = OpenCache(path);
  source->SetPosition(0.5);
  // The file shrinks behind the reader's back, below the read position.
  ASSERT_EQ(truncate(path.c_str(), 1000), 0);
  double values[64];
  EXPECT_EQ(Samples(*source, values, 64), 0);
  EXPECT_EQ(Samples(*source, values, 64), 0);
}

// A disk that is slow at one offset for every thread but the test's own:
// the read-ahead's read there waits until the test opens the gate.
struct SlowBlock {
  std::mutex mutex;
  std::condition_variable changed;
  std::thread::id reader;
  off_t offset = -1;
  bool entered = false;
  bool open = false;
} g_slowBlock;

ssize_t GatedRead(int fd, void* buffer, size_t bytes, off_t offset) {
  {
    std::unique_lock<std::mutex> lock(g_slowBlock.mutex);
    if (offset == g_slowBlock.offset && std::this_thread::get_id() != g_slowBlock.reader) {
      g_slowBlock.entered = true;
      g_slowBlock.changed.notify_all();
      g_slowBlock.changed.wait(lock, [] { return g_slowBlock.open; });
    }
  }
  return ::pread(fd, buffer, bytes, offset);
}

// The deck worker asks before each render whether the next chunk is in
// memory: no while the block it needs is being read, in either direction,
// when GetSamples delivers nothing and the source neither moves nor ends;
// yes once it is held, when the chunk is the file's text.
TEST_F(AntidoteSourceTest, TellsWhileItsNextChunkWaitsForTheReadAhead) {
  constexpr int kBlock = 16384;
  // At 48 kHz a whole millisecond is 48 frames, 192 bytes of 16-bit stereo,
  // so the reverse case can start on a block's edge.
  engine::PublishActiveSampleRate(48000.0);
  settings.SetInt("read_mode", 2);
  settings.SetInt("read_buffer", kBlock);
  settings.SetInt("read_buffers", 3);
  const std::string path = WriteCache(8 * kBlock / 4, 0);
  ASSERT_EQ(engine::CacheBytesPerSample(engine::kCacheInt16), 2);
  struct Case {
    bool reverse;
    int startMs;  // 0, or 256 ms: byte 49152, the top of block 2
  } cases[] = {{false, 0}, {true, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reverse ? "reverse" : "forward");
    {
      std::lock_guard<std::mutex> lock(g_slowBlock.mutex);
      g_slowBlock.entered = false;
      g_slowBlock.open = false;
      g_slowBlock.reader = std::this_thread::get_id();
      g_slowBlock.offset = kBlock;
    }
    platform::SetFileReadCall(&GatedRead);
    auto source = OpenCache(path);
    source->SetPosition(c.startMs / 1000.0);
    source->SetReverse(c.reverse);
    // Two chunks of 8192 bytes from the first block, which leaves the next
    // chunk in block 1, held at the gate.
    std::vector<double> chunk(engine::AntidoteSource::kChunkValues);
    for (int i = 0; i < 2; ++i)
      ASSERT_EQ(Samples(*source, chunk.data(), static_cast<int>(chunk.size())),
                static_cast<int>(chunk.size()));
    {
      std::unique_lock<std::mutex> lock(g_slowBlock.mutex);
      ASSERT_TRUE(g_slowBlock.changed.wait_for(lock, std::chrono::seconds(20), [] {
        return g_slowBlock.entered;
      })) << "the read-ahead did not read block 1";
    }
    EXPECT_TRUE(source->NextChunkWaitsForDisk());
    const double waitingAt = source->GetPosition();
    EXPECT_EQ(source->GetSamples(chunk.data(), static_cast<int>(chunk.size())), 0);
    EXPECT_EQ(source->GetPosition(), waitingAt);
    {
      std::lock_guard<std::mutex> lock(g_slowBlock.mutex);
      g_slowBlock.open = true;
      g_slowBlock.changed.notify_all();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (source->NextChunkWaitsForDisk() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(source->NextChunkWaitsForDisk());
    ASSERT_EQ(source->GetSamples(chunk.data(), static_cast<int>(chunk.size())),
              static_cast<int>(chunk.size()));
    // Block 1 holds frames 4096 .. 8191: forward the chunk is its lower half
    // (from frame 4096 on), backward its upper half (from frame 8191 down).
    // Frame f of the ramp is (f + 1) / 65536 on the left.
    const int first = c.reverse ? 8191 : 4096, step = c.reverse ? -1 : 1;
    EXPECT_NEAR(chunk[0], (first + 1) / 65536.0, 0x1p-15);
    EXPECT_NEAR(chunk[2], (first + step + 1) / 65536.0, 0x1p-15);
    source.reset();
    platform::SetFileReadCall(nullptr);
  }
}

}  // namespace
