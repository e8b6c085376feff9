// The plug-in through the program's own loader, host functions and lookups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/lookups.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/program_state.h"
#include "pluginhost/registries.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace {

// Answers every message with Ok at once and keeps its text, so the test can assert that loading
// the plug-in reported nothing.
struct SilentSink : platform::MessageSink {
  std::vector<std::string> texts;
  platform::MessageAnswer Show(const platform::MessageRequest& request) override {
    texts.push_back(request.text);
    return platform::MessageAnswer::Ok;
  }
};

// Sets up the settings, message sink and output rate the program would provide, loads the module
// through the real loader and then reaches it only through the lookups by path. The teardown
// undoes this global state so that other tests in the process start without it.
TEST(GenInProgram, LookupsServeFlacAndMp3) {
  SilentSink sink;
  platform::SetMessageSink(&sink);
  testsupport::TempDir dir;
  IniFile settings(dir.File("bransomelle.ini"));
  ASSERT_TRUE(platform::IniWriteString(settings.path(), "preferences", "resampler_sinc", "16"));
  program::SetSettings(&settings);
  pluginhost::SetHardwareSampleRate(48000.0);

  const std::string plugins = dir.File("plugins") + "/";
  ASSERT_TRUE(platform::MakeFolders(plugins));
  std::string module = testsupport::ReadFileBytes(testsupport::ProgramDir() + "/plugins/bransomelle-gen.so");
  // The module is copied into a folder of its own, so the loader finds this plug-in and no other
  // there.
  ASSERT_TRUE(testsupport::WriteFileBytes(plugins + "bransomelle-gen.so", module));
  ASSERT_EQ(pluginhost::LoadPluginsFrom(plugins), pluginhost::LoadResult::Loaded);
  EXPECT_TRUE(sink.texts.empty());

  testsupport::MediaSpec flac;
  flac.seconds = 1.0;
  flac.tags = {{"title", "Flac Title"}, {"artist", "Someone"}};
  ASSERT_TRUE(testsupport::WriteMediaFile(dir.File("song one.flac"), flac));
  // Takes over the length of the FLAC file; codec, tags and picture are then replaced, so the two
  // titles show which file a tagger has read.
  testsupport::MediaSpec mp3 = flac;
  mp3.codec = testsupport::MediaCodec::Mp3;
  mp3.tags = {{"title", "Mp3 Title"}};
  mp3.jpeg = testsupport::MakeJpeg();
  // The extension is in capitals and the name has a space, so the lookups below also have to cope
  // with both.
  ASSERT_TRUE(testsupport::WriteMediaFile(dir.File("song two.MP3"), mp3));

  {
    std::unique_ptr<PcmSource> source(NewPcmSource(dir.File("song one.flac").c_str()));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->GetSampleRate(), 48000.0);
    std::vector<double> buffer(4096);
    size_t values = 0;
    for (int got; (got = source->GetSamples(buffer.data(), 4096)) > 0;) values += static_cast<size_t>(got);
    // One second at the 48000 Hz output is 48000 frames, or 96000 interleaved values, hence the
    // division by 2. The resampler may be off by up to 4 frames.
    EXPECT_NEAR(values / 2.0, 48000.0, 4);

    std::unique_ptr<FileTagger> flacTags(GetCreateFileTagger(dir.File("song one.flac").c_str()));
    ASSERT_TRUE(flacTags);
    EXPECT_STREQ(flacTags->GetTitle(), "Flac Title");
    EXPECT_STREQ(flacTags->GetArtist(), "Someone");
    std::unique_ptr<FileTagger> mp3Tags(GetCreateFileTagger(dir.File("song two.MP3").c_str()));
    ASSERT_TRUE(mp3Tags);
    EXPECT_STREQ(mp3Tags->GetTitle(), "Mp3 Title");
    EXPECT_STREQ(mp3Tags->GetType(), "MP3");
    std::unique_ptr<AttachedPicture> picture(NewAttachedPicture(dir.File("song two.MP3").c_str()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetDataSize(), static_cast<int>(mp3.jpeg.size()));

    // This file was not written and has neither of the two extensions; the lookup has to answer
    // null.
    EXPECT_EQ(NewPcmSource(dir.File("song.wav").c_str()), nullptr);
    // Without an audio system there is no output rate to decode to.
    pluginhost::SetHardwareSampleRate(0.0);
    EXPECT_EQ(NewPcmSource(dir.File("song one.flac").c_str()), nullptr);
  }

  // The block above has ended, so the source, taggers and picture are already destroyed. Their
  // code lives in the module and must not be unloaded before them.
  pluginhost::FreePluginModules();
  pluginhost::ClearPluginModuleTable();
  pluginhost::ClearPluginItemRegistry();
  pluginhost::ClearHostFunctionRegistry();
  // The settings and the sink are locals of this test, so the global pointers to them are cleared
  // before they go out of scope.
  program::SetSettings(nullptr);
  platform::SetMessageSink(nullptr);
}

}  // namespace
