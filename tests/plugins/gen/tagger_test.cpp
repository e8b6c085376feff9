// The tagger: path parts, SHA-1 text, tags matched by their exact key, the
// stream facts and the bit-rate cascade.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "gen_plugin.h"
#include "platform/sha1.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace gentest {
namespace {

using testsupport::MediaCodec;
using testsupport::MediaSpec;

// SetUp puts the host values back before each test, so a test does not depend on what an earlier
// one left. Files are written into dir_, which lives as long as the fixture object.
class GenTagger : public ::testing::Test {
 protected:
  void SetUp() override { ResetHostValues(); }
  // The raw pointer from NewTagger is owned by the caller. A null result stays null in the
  // unique_ptr, which is why the tests assert it before calling a getter.
  std::unique_ptr<FileTagger> Tag(const std::string& path) {
    return std::unique_ptr<FileTagger>(GenPlugin::Get().NewTagger(path));
  }
  // EXPECT is used because an ASSERT returns without a value and does not compile in a function
  // that returns a string.
  std::string Write(const std::string& name, const MediaSpec& spec) {
    std::string path = dir_.File(name);
    // Names may carry a folder, as "a.b/Song.Mp3" does, and that folder must exist before the file
    // is written.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string error;
    EXPECT_TRUE(testsupport::WriteMediaFile(path, spec, &error)) << error;
    return path;
  }
  testsupport::TempDir dir_;
};

// Neighbouring keys come first in the file, so a lookup by prefix would find
// the wrong one.
const std::vector<std::pair<std::string, std::string>> kAwkwardTags = {
    {"titlesort", "Sorted"}, {"title", "The Title"}, {"artist", "The Artist"}, {"album_artist", "Various"},
    {"album", "The Album"},  {"TRACKTOTAL", "12"},   {"track", "07"},          {"date", "1999"},
    {"genre", "Ambient"},    {"comment", "Said"},
};

TEST_F(GenTagger, ReadsTagsByTheirExactKeyInEitherContainer) {
  for (MediaCodec codec : {MediaCodec::Flac, MediaCodec::Mp3}) {
    SCOPED_TRACE(codec == MediaCodec::Flac ? "flac" : "mp3");
    MediaSpec spec;
    spec.codec = codec;
    spec.tags = kAwkwardTags;
    auto tagger = Tag(Write(codec == MediaCodec::Flac ? "tags.flac" : "tags.mp3", spec));
    ASSERT_TRUE(tagger);
    EXPECT_STREQ(tagger->GetTitle(), "The Title");
    EXPECT_STREQ(tagger->GetArtist(), "The Artist");
    EXPECT_STREQ(tagger->GetAlbum(), "The Album");
    EXPECT_STREQ(tagger->GetGenre(), "Ambient");
    EXPECT_STREQ(tagger->GetComment(), "Said");
    EXPECT_EQ(tagger->GetTrack(), 7);
    EXPECT_EQ(tagger->GetYear(), 1999);
    EXPECT_STREQ(tagger->GetType(), codec == MediaCodec::Flac ? "FLAC" : "MP3");
  }
}

// A value counts only if the whole text is digits and fits an int; anything else gives 0, not a
// partial number. So "7/12" is 0 and not 7, 2147483647 is kept, and 2147483648 is 0. "0042" gives
// 42, so leading zeros do not switch to octal, which would give 34.
TEST_F(GenTagger, NumericTagsMustBeDigitsThatFit) {
  struct Case {
    const char* track;
    const char* date;
    int trackValue;
    int yearValue;
  } cases[] = {
      {"7", "1999", 7, 1999},
      {"7/12", "1999-05-01", 0, 0},
      {"2147483647", "0042", 2147483647, 42},
      {"2147483648", "99999999999", 0, 0},
      {"-3", " 1999", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    MediaSpec spec;
    spec.tags = {{"track", c.track}, {"date", c.date}};
    auto tagger = Tag(Write("numbers.flac", spec));
    ASSERT_TRUE(tagger);
    EXPECT_EQ(tagger->GetTrack(), c.trackValue);
    EXPECT_EQ(tagger->GetYear(), c.yearValue);
  }
}

// Only the last extension is cut from the file name: "live.at.home.mp3" gives "live.at.home", and
// the dot in the folder "a.b" plays no part. The extension keeps the case it has on disk, ".Mp3",
// while the type is "MP3".
TEST_F(GenTagger, UntaggedFileTakesItsTitleFromTheName) {
  struct Case {
    const char* name;
    const char* title;
    const char* extension;
    const char* type;
  } cases[] = {
      {"01 Intro.flac", "01 Intro", ".flac", "FLAC"},
      {"live.at.home.mp3", "live.at.home", ".mp3", "MP3"},
      {"a.b/Song.Mp3", "Song", ".Mp3", "MP3"},
      {"Ünïcødé fôlder/Çafé — sóng.flac", "Çafé — sóng", ".flac", "FLAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MediaSpec spec;
    spec.codec = std::string(c.type) == "MP3" ? MediaCodec::Mp3 : MediaCodec::Flac;
    std::string path = Write(c.name, spec);
    auto tagger = Tag(path);
    ASSERT_TRUE(tagger);
    EXPECT_STREQ(tagger->GetTitle(), c.title);
    EXPECT_STREQ(tagger->GetArtist(), "");
    EXPECT_STREQ(tagger->GetAlbum(), "");
    EXPECT_EQ(tagger->GetTrack(), 0);
    EXPECT_STREQ(tagger->GetFileName(), std::filesystem::path(path).filename().c_str());
    EXPECT_STREQ(tagger->GetFilePath(), path.c_str());
    EXPECT_STREQ(tagger->GetFileExtension(), c.extension);
    EXPECT_STREQ(tagger->GetType(), c.type);
    EXPECT_EQ(tagger->GetFileSize(), static_cast<int64_t>(std::filesystem::file_size(path)));
    EXPECT_EQ(tagger->GetSha1(), platform::Sha1Hex(path));
    // An empty string would pass this check too, so the length check after it is needed: 40 hex
    // digits for the 160 bits of SHA-1.
    EXPECT_EQ(std::string(tagger->GetSha1()).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(std::strlen(tagger->GetSha1()), 40u);
  }
}

// Lengths are compared exactly because they are whole numbers held in a double; 1.5 seconds must
// give 1.0, where rounding would give 2.0. The bit rate is tied to one value only in the first
// row, whose two bounds are both 192; the other rows accept a range.
TEST_F(GenTagger, StreamFactsAndBitRate) {
  struct Case {
    MediaCodec codec;
    int rate;
    int channels;
    double seconds;
    int vbrQuality;
    double length;
    int minKbits, maxKbits;
  } cases[] = {
      {MediaCodec::Mp3, 44100, 2, 2.9, -1, 2.0, 192, 192},  // whole seconds, truncated
      {MediaCodec::Mp3, 48000, 1, 1.2, 4, 1.0, 16, 200},
      {MediaCodec::Flac, 96000, 6, 1.5, -1, 1.0, 1, 100000},
      {MediaCodec::Flac, 48000, 1, 3.0, -1, 3.0, 1, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.channels);
    MediaSpec spec;
    spec.codec = c.codec;
    spec.sampleRate = c.rate;
    spec.channels = c.channels;
    spec.seconds = c.seconds;
    spec.vbrQuality = c.vbrQuality;
    auto tagger = Tag(Write(c.codec == MediaCodec::Flac ? "facts.flac" : "facts.mp3", spec));
    ASSERT_TRUE(tagger);
    EXPECT_EQ(tagger->GetSampleRate(), c.rate);
    EXPECT_EQ(tagger->GetNumChannels(), c.channels);
    EXPECT_EQ(tagger->GetLength(), c.length);
    EXPECT_GE(tagger->GetBitrate(), c.minKbits);
    EXPECT_LE(tagger->GetBitrate(), c.maxKbits);
  }
}

// With no duration to divide by, the test asks only that the bit rate is not negative.
TEST_F(GenTagger, UnknownDurationGivesLengthZero) {
  MediaSpec spec;
  spec.unknownLength = true;
  spec.seconds = 2.0;
  auto tagger = Tag(Write("pipe.flac", spec));
  ASSERT_TRUE(tagger);
  EXPECT_EQ(tagger->GetLength(), 0.0);
  EXPECT_GE(tagger->GetBitrate(), 0);
}

TEST_F(GenTagger, OpensOnSeveralThreadsAtOnce) {
  std::vector<std::string> paths;
  for (int i = 0; i < 8; ++i) {
    MediaSpec spec;
    spec.codec = i % 2 ? MediaCodec::Mp3 : MediaCodec::Flac;
    spec.seconds = 0.3;
    spec.tags = {{"title", "T" + std::to_string(i)}};
    paths.push_back(Write("t" + std::to_string(i) + (i % 2 ? ".mp3" : ".flac"), spec));
  }
  // The vector gets its full size before the threads start, and each thread writes only its own
  // element, so no lock is needed and nothing is reallocated under a running thread.
  std::vector<std::string> titles(paths.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < paths.size(); ++i)
    threads.emplace_back([&, i] {
      std::unique_ptr<FileTagger> tagger(GenPlugin::Get().NewTagger(paths[i]));
      std::unique_ptr<AttachedPicture> none(GenPlugin::Get().NewPicture(paths[i]));
      // The assignment copies the text, as the tagger dies with the lambda. A failed open leaves
      // the entry empty, and the comparison after the joins reports it.
      if (tagger) titles[i] = tagger->GetTitle();
    });
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(titles[i], "T" + std::to_string(i));
}

}  // namespace
}  // namespace gentest
