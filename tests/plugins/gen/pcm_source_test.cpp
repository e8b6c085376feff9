// Decoding through "pcmsrc": sample values against the generator's own
// signal, rate conversion, seeking, the end of the stream and bad files.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "gen_plugin.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace gentest {
namespace {

using testsupport::MediaCodec;
using testsupport::MediaSpec;

class GenPcmSource : public ::testing::Test {
 protected:
  void SetUp() override { ResetHostValues(); }
  void TearDown() override { ResetHostValues(); }

  std::string Write(const std::string& name, const MediaSpec& spec) {
    std::string path = dir_.File(name);
    std::string error;
    EXPECT_TRUE(testsupport::WriteMediaFile(path, spec, &error)) << error;
    return path;
  }
  std::unique_ptr<PcmSource> Open(const std::string& path) {
    return std::unique_ptr<PcmSource>(GenPlugin::Get().NewSource(path));
  }

  testsupport::TempDir dir_;
};

MediaSpec Tone(MediaCodec codec, int rate, int channels, double seconds, double hz = 1000.0) {
  MediaSpec spec;
  spec.codec = codec;
  spec.sampleRate = rate;
  spec.channels = channels;
  spec.seconds = seconds;
  spec.frequenciesHz = {hz};
  return spec;
}

// At the file's own rate the resampler is passed by: every double is the
// decoder's 16-bit sample converted, bit for bit, and nothing is lost.
TEST_F(GenPcmSource, EqualRatesDeliverTheDecodedSamplesExactly) {
  MediaSpec spec = Tone(MediaCodec::Flac, 44100, 2, 1.3);
  spec.frequenciesHz = {440.0, 1250.0};
  auto source = Open(Write("stereo.flac", spec));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->GetSampleRate(), 44100.0);
  EXPECT_EQ(source->GetNumChannels(), 2);
  EXPECT_EQ(source->GetBitsPerSample(), 16);
  EXPECT_NEAR(source->GetLength(), 1.3, 1e-3);

  std::vector<double> all = ReadAll(source.get());
  ASSERT_EQ(all.size(), static_cast<size_t>(testsupport::FrameCount(spec)) * 2);
  size_t mismatches = 0;
  for (int64_t i = 0; i < testsupport::FrameCount(spec); ++i)
    for (int c = 0; c < 2; ++c)
      if (all[i * 2 + c] != testsupport::Pcm16Value(spec, i, c)) ++mismatches;
  EXPECT_EQ(mismatches, 0u);
}

TEST_F(GenPcmSource, PositionAdvancesPerCallAndEndsAtTheLength) {
  auto source = Open(Write("tone.flac", Tone(MediaCodec::Flac, 44100, 2, 0.5)));
  ASSERT_TRUE(source);
  double buffer[4096];
  ASSERT_EQ(source->GetSamples(buffer, 4096), 4096);
  EXPECT_DOUBLE_EQ(source->GetPosition(), 4096 / 44100.0 / 2);
  ASSERT_EQ(source->GetSamples(buffer, 4096), 4096);
  EXPECT_DOUBLE_EQ(source->GetPosition(), 2 * 4096 / 44100.0 / 2);
  int got = 4096;
  while (got == 4096) got = source->GetSamples(buffer, 4096);
  EXPECT_LT(got, 4096);
  EXPECT_EQ(source->GetSamples(buffer, 4096), 0);
  EXPECT_DOUBLE_EQ(source->GetPosition(), source->GetLength());
}

// Every layout and rate comes out as stereo at the output rate: the frame
// count follows the rate ratio within a few frames (the resampler's tail is
// drained) and the sine keeps its frequency.
TEST_F(GenPcmSource, ConvertsLayoutsAndRatesToStereoAtTheOutputRate) {
  struct Case {
    MediaCodec codec;
    int rate;
    int channels;
    double output;
  } cases[] = {
      {MediaCodec::Flac, 44100, 1, 48000}, {MediaCodec::Flac, 44100, 2, 48000},
      {MediaCodec::Flac, 48000, 2, 44100}, {MediaCodec::Flac, 96000, 2, 48000},
      {MediaCodec::Flac, 48000, 6, 48000}, {MediaCodec::Flac, 96000, 6, 44100},
      {MediaCodec::Mp3, 44100, 2, 48000},  {MediaCodec::Mp3, 44100, 2, 44100},
      {MediaCodec::Mp3, 48000, 1, 44100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.codec == MediaCodec::Flac ? "flac " : "mp3 ") << c.rate << " Hz "
                                    << c.channels << " ch -> " << c.output);
    HostValues().outputRate = c.output;
    MediaSpec spec = Tone(c.codec, c.rate, c.channels, 1.0);
    auto source = Open(Write(c.codec == MediaCodec::Flac ? "t.flac" : "t.mp3", spec));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->GetSampleRate(), c.output);
    std::vector<double> all = ReadAll(source.get());
    double expectedFrames = testsupport::FrameCount(spec) * c.output / c.rate;
    // MP3 frames come in blocks of 1152 samples, and the encoder pads the end.
    double slack = c.codec == MediaCodec::Flac ? 4 : 1152.0 * c.output / c.rate + 4;
    EXPECT_NEAR(all.size() / 2.0, expectedFrames, slack);
    size_t frames = all.size() / 2;
    for (int channel = 0; channel < 2; ++channel) {
      EXPECT_NEAR(MeasureFrequency(all, channel, c.output, frames / 10, frames * 9 / 10), 1000.0, 2.0);
      EXPECT_GT(Rms(all, channel, frames / 10, frames * 9 / 10), 0.1);
    }
    if (c.channels == 1) {
      for (size_t i = 0; i < frames; ++i) ASSERT_EQ(all[i * 2], all[i * 2 + 1]) << "frame " << i;
    }
  }
}

// A 6-channel file whose sound is only in the front left comes out on the
// left only: the mix-down keeps the channels apart.
TEST_F(GenPcmSource, MixesSixChannelsDownByPosition) {
  MediaSpec spec = Tone(MediaCodec::Flac, 48000, 6, 0.5);
  spec.amplitudes = {0.5, 0.0, 0.0, 0.0, 0.0, 0.0};
  HostValues().outputRate = 48000;
  auto source = Open(Write("six.flac", spec));
  ASSERT_TRUE(source);
  std::vector<double> all = ReadAll(source.get());
  size_t frames = all.size() / 2;
  EXPECT_GT(Rms(all, 0, 0, frames), 0.2);
  EXPECT_LT(Rms(all, 1, 0, frames), 1e-9);
}

// Every stored filter length gives a working resampler.
TEST_F(GenPcmSource, EveryResamplerSettingResamples) {
  std::string path = Write("t.flac", Tone(MediaCodec::Flac, 44100, 2, 0.5));
  HostValues().outputRate = 48000;
  for (int sinc : {-100, 0, 1, 3, 4, 5, 16, 64, 257, 9000}) {
    SCOPED_TRACE(testing::Message() << "resampler_sinc " << sinc);
    HostValues().resamplerSinc = sinc;
    auto source = Open(path);
    ASSERT_TRUE(source);
    std::vector<double> all = ReadAll(source.get());
    EXPECT_NEAR(all.size() / 2.0, 22050 * 48000.0 / 44100, 4);
    size_t frames = all.size() / 2;
    for (double v : all) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 1.0);
    EXPECT_NEAR(MeasureFrequency(all, 0, 48000, frames / 10, frames * 9 / 10), 1000.0, 2.0);
    EXPECT_NEAR(Rms(all, 0, frames / 10, frames * 9 / 10), 0.5 / std::sqrt(2.0), 0.02);
  }
}

// The joined file delivers as much as its two halves decoded apart: a change
// of rate in mid-stream reconfigures the resampler instead of dropping the
// rest, and the second half plays at its own rate.
// Going down from 96 to 44.1 kHz, a 30 kHz tone must not come back as an
// alias at 14.1 kHz, in the linear mode (below 4 taps) as with the sinc; a
// 1 kHz tone keeps its level.
TEST_F(GenPcmSource, DownsamplingKeepsTonesAboveTheNewNyquistOut) {
  struct Case {
    int sinc;
    double hz;
    double lowestDb, highestDb;
  } cases[] = {{0, 30000.0, -200.0, -20.0},
               {0, 1000.0, -1.0, 1.0},
               {64, 30000.0, -200.0, -20.0},
               {64, 1000.0, -1.0, 1.0}};
  HostValues().outputRate = 44100;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "resampler_sinc " << c.sinc << ", " << c.hz << " Hz");
    HostValues().resamplerSinc = c.sinc;
    auto source = Open(Write("high.flac", Tone(MediaCodec::Flac, 96000, 2, 1.0, c.hz)));
    ASSERT_TRUE(source);
    std::vector<double> all = ReadAll(source.get());
    size_t frames = all.size() / 2;
    ASSERT_GT(frames, 40000u);
    for (int channel = 0; channel < 2; ++channel) {
      double db = 20.0 * std::log10(Rms(all, channel, frames / 10, frames * 9 / 10) / (0.5 / std::sqrt(2.0)));
      EXPECT_GE(db, c.lowestDb) << "channel " << channel;
      EXPECT_LE(db, c.highestDb) << "channel " << channel;
    }
  }
}

TEST_F(GenPcmSource, DecodesBothHalvesOfJoinedStreamsOfDifferentRates) {
  MediaSpec first = Tone(MediaCodec::Mp3, 44100, 2, 1.0);
  MediaSpec second = Tone(MediaCodec::Mp3, 32000, 2, 1.0, 500.0);
  first.mp3Headers = second.mp3Headers = false;
  std::string a = Write("a.mp3", first), b = Write("b.mp3", second);
  std::string joined = testsupport::ReadFileBytes(a) + testsupport::ReadFileBytes(b);
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_.File("joined.mp3"), joined));
  for (double output : {44100.0, 48000.0}) {
    SCOPED_TRACE(testing::Message() << "output " << output);
    HostValues().outputRate = output;
    auto frameCount = [&](const std::string& path) {
      auto source = Open(path);
      return source ? ReadAll(source.get()).size() / 2 : 0;
    };
    size_t apart = frameCount(a) + frameCount(b);
    auto source = Open(dir_.File("joined.mp3"));
    ASSERT_TRUE(source);
    std::vector<double> all = ReadAll(source.get());
    size_t frames = all.size() / 2;
    // At the seam the decoder may lose a frame or two while it resyncs.
    EXPECT_NEAR(frames, apart, 2 * 1152.0 * output / 32000);
    EXPECT_NEAR(MeasureFrequency(all, 0, output, frames / 10, frames * 4 / 10), 1000.0, 3.0);
    EXPECT_NEAR(MeasureFrequency(all, 0, output, frames * 6 / 10, frames * 9 / 10), 500.0, 3.0);
  }
}

TEST_F(GenPcmSource, UnknownDurationGivesLengthZeroAndDecodesEverything) {
  MediaSpec spec = Tone(MediaCodec::Flac, 44100, 2, 0.8);
  spec.unknownLength = true;
  auto source = Open(Write("pipe.flac", spec));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->GetLength(), 0.0);
  std::vector<double> all = ReadAll(source.get());
  EXPECT_EQ(all.size(), static_cast<size_t>(testsupport::FrameCount(spec)) * 2);
  EXPECT_NEAR(source->GetPosition(), 0.8, 1e-9);
}

// Finds where the delivered samples start in the file's signal.
int64_t MatchingFrame(const MediaSpec& spec, const std::vector<double>& got, int64_t from, int64_t to) {
  for (int64_t start = std::max<int64_t>(from, 0); start <= to; ++start) {
    bool same = true;
    for (int64_t i = 0; i < 64 && same; ++i) same = got[i * 2] == testsupport::Pcm16Value(spec, start + i, 0);
    if (same) return start;
  }
  return -1;
}

// Seeking drops every frame up to and including the first one that starts
// after the target; the position reads the target.
TEST_F(GenPcmSource, SeekingResumesAfterTheFirstFrameStartingPastTheTarget) {
  MediaSpec spec = Tone(MediaCodec::Flac, 44100, 2, 3.0);
  spec.frequenciesHz = {441.7};
  auto source = Open(Write("seek.flac", spec));
  ASSERT_TRUE(source);
  std::vector<double> buffer(4096);
  for (double target : {1.5, 0.0, 2.2}) {
    SCOPED_TRACE(testing::Message() << "target " << target);
    source->SetPosition(target);
    EXPECT_EQ(source->GetPosition(), target);
    ASSERT_EQ(source->GetSamples(buffer.data(), 4096), 4096);
    int64_t targetFrame = static_cast<int64_t>(target * 44100);
    int64_t start = MatchingFrame(spec, buffer, targetFrame, targetFrame + 3 * 4608);
    ASSERT_GE(start, 0);
    EXPECT_GT(start, targetFrame);
    EXPECT_NEAR(source->GetPosition(), target + 2048 / 44100.0, 1e-9);
  }
  // After the end, seeking to 0 starts again near the start.
  ReadAll(source.get());
  source->SetPosition(0.0);
  ASSERT_EQ(source->GetSamples(buffer.data(), 4096), 4096);
  int64_t start = MatchingFrame(spec, buffer, 0, 3 * 4608);
  EXPECT_GT(start, 0);
}

// Targets too large for a timestamp are limited before they become one.
TEST_F(GenPcmSource, SeekingPastTheEndEndsTheSource) {
  auto source = Open(Write("short.flac", Tone(MediaCodec::Flac, 44100, 2, 0.5)));
  ASSERT_TRUE(source);
  double buffer[64];
  for (double target : {30.0, 1e306, DBL_MAX}) {
    source->SetPosition(target);
    EXPECT_EQ(source->GetPosition(), target);
    EXPECT_EQ(source->GetSamples(buffer, 64), 0) << target;
  }
  // Far before the start, decoding goes on from the start.
  source->SetPosition(-1e306);
  EXPECT_EQ(source->GetSamples(buffer, 64), 64);
}

TEST_F(GenPcmSource, NoOutputRateMeansNoSource) {
  std::string path = Write("t.flac", Tone(MediaCodec::Flac, 44100, 2, 0.2));
  for (double rate : {0.0, -48000.0, std::nan("")}) {
    HostValues().outputRate = rate;
    EXPECT_EQ(Open(path), nullptr) << rate;
  }
}

TEST_F(GenPcmSource, SkipsTheCoverPictureStream) {
  MediaSpec spec = Tone(MediaCodec::Mp3, 44100, 2, 0.5);
  spec.jpeg = testsupport::MakeJpeg();
  spec.tags = {{"title", "Cover"}};
  auto source = Open(Write("cover.mp3", spec));
  ASSERT_TRUE(source);
  std::vector<double> all = ReadAll(source.get());
  EXPECT_NEAR(MeasureFrequency(all, 0, 44100, 2000, all.size() / 2 - 2000), 1000.0, 2.0);
}

}  // namespace
}  // namespace gentest
