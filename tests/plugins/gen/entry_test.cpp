// The plug-in entry, its item records and the file-name filter of the
// factories.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "gen_plugin.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace gentest {
namespace {

TEST(GenEntry, RegistersItsThreeItemsInOrder) {
  std::vector<Registration> registered;
  // A default FakeHost is a complete host, so the entry accepts it and returns 1.
  ASSERT_EQ(GenPlugin::Get().CallEntry(FakeHost{}, &registered), 1);
  ASSERT_EQ(registered.size(), 3u);
  EXPECT_EQ(registered[0].name, "pcmsrc");
  EXPECT_EQ(registered[1].name, "tagger");
  EXPECT_EQ(registered[2].name, "apic");
}

TEST(GenEntry, RefusesAnIncompleteHostWithoutRegistering) {
  // Each case spoils one thing in an otherwise complete host: the version, one of its two function
  // pointers, or one name that GetFunc then does not know.
  struct Case {
    const char* what;
    FakeHost host;
  } cases[] = {
      {"version 100", {100, {}, true, true}},
      {"version 102", {102, {}, true, true}},
      {"no GetFunc", {kPluginHostVersion, {}, false, true}},
      {"no Register", {kPluginHostVersion, {}, true, false}},
      {"no GetHardwareSampleRate", {kPluginHostVersion, {HOST_FN_GET_HARDWARE_SAMPLE_RATE}, true, true}},
      {"no GetResamplerSinc", {kPluginHostVersion, {HOST_FN_GET_RESAMPLER_SINC}, true, true}},
      {"no GetDiskReadMode", {kPluginHostVersion, {HOST_FN_GET_DISK_READ_MODE}, true, true}},
      {"no GetDiskReadBufferSize", {kPluginHostVersion, {HOST_FN_GET_DISK_READ_BUFFER_SIZE}, true, true}},
      {"no GetDiskReadBuffers", {kPluginHostVersion, {HOST_FN_GET_DISK_READ_BUFFERS}, true, true}},
  };
  GenPlugin& plugin = GenPlugin::Get();
  for (const Case& c : cases) {
    std::vector<Registration> registered;
    // The entry has to check everything before it registers its first item. If it refused halfway,
    // the host would be left with records of a plug-in that reported failure.
    EXPECT_EQ(plugin.CallEntry(c.host, &registered), 0) << c.what;
    EXPECT_TRUE(registered.empty()) << c.what;
  }
  // A null host must be refused before any of its fields is read.
  EXPECT_EQ(plugin.CallEntryWithoutHost(), 0);
  // A refused call leaves the plug-in as the complete host set it up.
  ResetHostValues();
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteMediaFile(dir.File("a.flac"), testsupport::MediaSpec{}));
  std::unique_ptr<PcmSource> source(plugin.NewSource(dir.File("a.flac")));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->GetSampleRate(), 44100.0);
}

// Only ".mp3" and ".flac" pass, in any ASCII case; the file itself (a valid
// FLAC under every name) is not looked at before the name passes.
TEST(GenEntry, FileNameFilterDecidesBeforeTheFileIsOpened) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteMediaFile(dir.File("src.flac"), testsupport::MediaSpec{}));
  std::string flac = testsupport::ReadFileBytes(dir.File("src.flac"));
  ASSERT_FALSE(flac.empty());
  // These folders have dots in their names while the files inside have no extension, so a filter
  // that searched the whole path for a dot would be misled.
  std::filesystem::create_directories(dir.File("Music.mp3"));
  std::filesystem::create_directories(dir.File("a.b"));
  // A backslash is an ordinary character in a name here: "back\slash.flac" passes, but
  // "Song.flac\x" does not end in .flac. ".flac" passes although std::filesystem's extension()
  // gives nothing for such a name, so that call could not stand in for the filter.
  struct Case {
    const char* name;
    bool passes;
  } cases[] = {
      {"Song.mp3", true},
      {"Song.MP3", true},
      {"Song.FlAc", true},
      {"Song.flac", true},
      {"back\\slash.flac", true},
      {"Music.mp3/Song", false},
      {"a.b/song", false},
      {"Song", false},
      {"Song.mp3.wav", false},
      {"Song.mp4", false},
      {"Song.mp3 ", false},
      {"Song.flac\\x", false},
      {".flac", true},
  };
  GenPlugin& plugin = GenPlugin::Get();
  for (const Case& c : cases) {
    std::string path = dir.File(c.name);
    // Every name gets the same valid bytes, so a refusal can come just from the name.
    ASSERT_TRUE(testsupport::WriteFileBytes(path, flac)) << c.name;
    std::unique_ptr<PcmSource> source(plugin.NewSource(path));
    std::unique_ptr<FileTagger> tagger(plugin.NewTagger(path));
    EXPECT_EQ(source != nullptr, c.passes) << c.name;
    // Source and tagger must agree on each name, or a track could show its tags and not play, or
    // the reverse.
    EXPECT_EQ(tagger != nullptr, c.passes) << c.name;
  }
}

TEST(GenEntry, SourceByTypeAnswersOnlyForMp3AndTouchesNoFile) {
  GenPlugin& plugin = GenPlugin::Get();
  // The type is compared exactly: other case, a trailing space or an empty string all give null,
  // even "FLAC", whose files the plug-in does play.
  for (const char* refused : {"mp3", "Mp3", "FLAC", "MP3 ", "", "ANTIDOTE"})
    EXPECT_EQ(std::unique_ptr<PcmSource>(plugin.NewSourceByType(refused)), nullptr) << refused;
  EXPECT_EQ(std::unique_ptr<PcmSource>(plugin.NewSourceByType(nullptr)), nullptr);

  // This source has no file behind it, yet its methods must be callable: the name is empty and not
  // null, the length is 0, and there are two channels.
  std::unique_ptr<PcmSource> source(plugin.NewSourceByType("MP3"));
  ASSERT_TRUE(source);
  EXPECT_STREQ(source->GetFileName(), "");
  EXPECT_EQ(source->GetNumChannels(), 2);
  EXPECT_EQ(source->GetLength(), 0.0);
  // Moving within a source that has no data must do no harm, and the read after it gives 0 values
  // and not an error.
  source->SetPosition(3.0);
  double buffer[16];
  EXPECT_EQ(source->GetSamples(buffer, 16), 0);
  EXPECT_FALSE(source->GetReverse());
  EXPECT_FALSE(source->GetReservedFlag());
  EXPECT_EQ(source->GetReservedValue(), 0);
}

}  // namespace
}  // namespace gentest
