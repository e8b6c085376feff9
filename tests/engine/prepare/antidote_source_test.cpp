// The cache-file source over files written in the cache formats.
#include "engine/prepare/antidote_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "../engine_test_helpers.h"
#include "engine/output_rate.h"
#include "engine/prepare/cache_format.h"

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

  // The left values of the next frames the source delivers.
  static std::vector<double> LeftValues(engine::AntidoteSource& source, int count) {
    std::vector<double> values(static_cast<size_t>(count));
    const int n = source.GetSamples(values.data(), count);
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
    while (int n = source->GetSamples(values.data() + got, std::min(999, 10000 - got))) got += n;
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
  EXPECT_EQ(source->GetSamples(values, 8), 0);
  EXPECT_EQ(source->GetPosition(), source->GetLength());
}

TEST_F(AntidoteSourceTest, ForwardEndDeliversTheLastValuesAtTheLength) {
  auto source = OpenCache(WriteCache(3000, 4));
  source->SetPosition(0.02);  // frame 882
  std::vector<double> values(2 * 2118);
  EXPECT_EQ(source->GetSamples(values.data(), 2 * 2118), 2 * 2118);
  EXPECT_EQ(values[0], 883 / 65536.0);
  EXPECT_EQ(values[2 * 2117], 3000 / 65536.0);
  EXPECT_EQ(source->GetPosition(), source->GetLength());
  EXPECT_EQ(source->GetSamples(values.data(), 2000), 0);
}

TEST_F(AntidoteSourceTest, ReverseDeliversFramesBackwardsDownToTheStart) {
  auto source = OpenCache(WriteCache(10000, 4));
  source->SetPosition(0.1);  // frame 4410
  source->SetReverse(true);
  std::vector<double> values(2 * 7000);
  int got = 0;
  while (int n = source->GetSamples(values.data() + got, std::min(1001, 14000 - got))) got += n;
  ASSERT_EQ(got, 2 * 4410);
  for (int k = 0; k < 4410; ++k) {
    ASSERT_EQ(values[2 * k], (4410 - k) / 65536.0) << k;
    ASSERT_EQ(values[2 * k + 1], -(4410 - k) / 65536.0) << k;
  }
  EXPECT_EQ(source->GetPosition(), 0.0);

  // Turning forward again at the start does not clear the end: the source
  // stays there until it is moved.
  source->SetReverse(false);
  EXPECT_EQ(source->GetSamples(values.data(), 100), 0);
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
  EXPECT_EQ(source->GetSamples(values, 64), 0);
  EXPECT_EQ(source->GetSamples(values, 64), 0);
}

}  // namespace
