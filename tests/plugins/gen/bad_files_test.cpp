// Files that are not what their names promise: every factory fails cleanly
// or gives an object that ends early; nothing crashes or hangs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <random>

#include "gen_plugin.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace gentest {
namespace {

using testsupport::MediaCodec;
using testsupport::MediaSpec;

// The seed fixes the bytes, so a failing case can be repeated exactly.
std::string RandomBytes(size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(generator() & 0xff);
  return bytes;
}

// Flips bytes in the middle of the audio data, leaving the headers alone.
std::string Damaged(std::string bytes, unsigned seed) {
  std::mt19937 generator(seed);
  // Starts a third of the way in and overwrites one byte in 97 up to the end. A file of 9700 bytes
  // is hit at 3233, 3330 and so on, 67 places in all.
  for (size_t i = bytes.size() / 3; i < bytes.size(); i += 97)
    bytes[i] = static_cast<char>(generator() & 0xff);
  return bytes;
}

TEST(GenBadFiles, FailCleanlyOrEndEarly) {
  ResetHostValues();
  HostValues().outputRate = 48000;
  testsupport::TempDir dir;
  MediaSpec flacSpec;
  flacSpec.seconds = 2.0;
  // The picture gives the picture factory something to find, and lets a cut at 300 bytes stand for
  // a file that ends early.
  flacSpec.jpeg = testsupport::MakeJpeg();
  MediaSpec mp3Spec = flacSpec;
  mp3Spec.codec = MediaCodec::Mp3;
  ASSERT_TRUE(testsupport::WriteMediaFile(dir.File("good.flac"), flacSpec));
  ASSERT_TRUE(testsupport::WriteMediaFile(dir.File("good.mp3"), mp3Spec));
  std::string flac = testsupport::ReadFileBytes(dir.File("good.flac"));
  std::string mp3 = testsupport::ReadFileBytes(dir.File("good.mp3"));

  struct Case {
    const char* name;
    std::string bytes;
  } files[] = {
      {"empty.flac", ""},
      {"empty.mp3", ""},
      {"one byte.mp3", "I"},
      {"random.flac", RandomBytes(100000, 1)},
      {"random.mp3", RandomBytes(100000, 2)},
      {"text.mp3", std::string(5000, 'a') + "\nnot a media file\n"},
      {"truncated header.flac", flac.substr(0, 20)},
      {"truncated.flac", flac.substr(0, flac.size() / 2)},
      {"truncated.mp3", mp3.substr(0, mp3.size() / 2)},
      {"truncated picture.mp3", mp3.substr(0, 300)},
      {"damaged.flac", Damaged(flac, 3)},
      {"damaged.mp3", Damaged(mp3, 4)},
      {"mp3 named flac.flac", mp3},
  };
  std::vector<std::string> paths;
  for (const Case& c : files) {
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(c.name), c.bytes));
    paths.push_back(dir.File(c.name));
  }
  std::filesystem::create_directories(dir.File("folder.flac"));
  paths.push_back(dir.File("folder.flac"));
  // Opening a FIFO for reading would normally wait for a writer, and none ever comes here, so a
  // factory that opened it that way would hang the test.
  ASSERT_EQ(mkfifo(dir.File("fifo.mp3").c_str(), 0600), 0);
  paths.push_back(dir.File("fifo.mp3"));
  paths.push_back(dir.File("missing.mp3"));
  // /dev/null is not a folder, so the path fails for a different reason than a missing file does.
  paths.push_back("/dev/null/x.flac");

  GenPlugin& plugin = GenPlugin::Get();
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // Null is a good answer for any of these paths. The checks below hold the objects that do get
    // made to their rules.
    std::unique_ptr<PcmSource> source(plugin.NewSource(path));
    if (source) {
      // The bound below is 2.2 × 48000 × 2 = 211200 values, against 192000 for two seconds of two
      // channels at the output rate.
      std::vector<double> all = ReadAll(source.get());
      // Never more than the good file holds (plus the resampler's rounding).
      EXPECT_LE(all.size(), static_cast<size_t>(2.2 * 48000 * 2));
      // Moving back after the end and reading again makes the decoder meet the damage a second
      // time; this read must end as well.
      source->SetPosition(0.5);
      ReadAll(source.get());
    }
    std::unique_ptr<FileTagger> tagger(plugin.NewTagger(path));
    if (tagger) {
      EXPECT_GE(tagger->GetLength(), 0.0);
      EXPECT_GE(tagger->GetBitrate(), 0);
      // A title that is missing must come back as an empty string, since callers get a plain char
      // pointer.
      EXPECT_NE(tagger->GetTitle(), nullptr);
    }
    std::unique_ptr<AttachedPicture> picture(plugin.NewPicture(path));
    if (picture) {
      // Data and size have to agree: null with 0 bytes, or a pointer with more than 0.
      EXPECT_EQ(picture->GetData() == nullptr, picture->GetDataSize() == 0);
    }
  }
  // For these files an object is not acceptable, from the source factory or the tagger factory.
  // The unique_ptr frees one that is made against the rule.
  for (const char* refused : {"folder.flac", "fifo.mp3", "missing.mp3", "empty.flac", "random.flac"}) {
    EXPECT_EQ(std::unique_ptr<PcmSource>(plugin.NewSource(dir.File(refused))), nullptr) << refused;
    EXPECT_EQ(std::unique_ptr<FileTagger>(plugin.NewTagger(dir.File(refused))), nullptr) << refused;
  }
}

// A WAV file of 16-bit stereo silence declaring the given rate; the decoder
// goes by the content, so it opens under an .mp3 name too.
std::string WavDeclaring(uint32_t rate, uint32_t frames) {
  // Writes the lowest byte first, as WAV needs: 44100 is 0xAC44 and becomes 44 AC 00 00.
  auto le = [](std::string* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  std::string wav = "RIFF";
  // The RIFF size leaves out the first 8 bytes. The 36 are "WAVE" (4), the fmt chunk (24) and the
  // data chunk's header (8); a frame takes 4 bytes, two channels of two bytes. 8192 frames give 36
  // + 32768 = 32804.
  le(&wav, 36 + frames * 4, 4);
  wav += "WAVEfmt ";
  le(&wav, 16, 4);
  le(&wav, 1, 2);  // PCM
  le(&wav, 2, 2);
  le(&wav, rate, 4);
  // Bytes per second, then bytes per frame and bits per sample. They must fit the two channels and
  // 16 bits declared here.
  le(&wav, rate * 4, 4);
  le(&wav, 4, 2);
  le(&wav, 16, 2);
  wav += "data";
  le(&wav, frames * 4, 4);
  wav.append(frames * 4, '\0');
  return wav;
}

TEST(GenBadFiles, RatesNoTrackHasAreRefusedAndRealOnesPlay) {
  ResetHostValues();
  HostValues().outputRate = 48000;
  testsupport::TempDir dir;
  // The cases close in on the accepted range from both sides: 999 is refused and 8000 plays,
  // 768000 plays and 1048576 is refused.
  struct Case {
    uint32_t rate;
    bool plays;
  } cases[] = {{1, false},   {999, false},  {101057797, false}, {1048576, false},
               {8000, true}, {44100, true}, {768000, true}};
  GenPlugin& plugin = GenPlugin::Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    std::string path = dir.File(std::to_string(c.rate) + ".mp3");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, WavDeclaring(c.rate, 8192)));
    std::unique_ptr<PcmSource> source(plugin.NewSource(path));
    EXPECT_EQ(source != nullptr, c.plays);
    if (!source) continue;
    // The length changes with the ratio of the rates: at 8000 Hz, 8192 frames become 49152 frames
    // or 98304 values, at 768000 Hz just 1024 values. The fixed 256 in the tolerance matters for
    // the short results, where 2 percent is about 20 values.
    const double expectedValues = 8192.0 * 48000 / c.rate * 2;
    EXPECT_NEAR(static_cast<double>(ReadAll(source.get()).size()), expectedValues,
                expectedValues * 0.02 + 256);
  }
}

}  // namespace
}  // namespace gentest
