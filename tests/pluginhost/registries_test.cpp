/*
 * Checks how plug-in records are filed and searched, and how the host's own functions are found by
 * name. Records are kept in order of their address, and a lookup asks one factory after another
 * until one returns an object. Host functions come back as untyped pointers that must be cast to
 * their real type before a call. Both registries are program-wide, so the fixture empties them
 * after each test.
 */
#include "pluginhost/registries.h"
#include "support/stub_file_tagger.h"

#include <gtest/gtest.h>

#include <string>

#include "pluginhost/host_functions.h"
#include "pluginhost/lookups.h"
#include "pluginhost/plugin_host.h"

namespace {

// Taggers whose titles name the record that made them.
FileTagger* PickyTagger(const char* path) {
  return std::string(path).find("picky") != std::string::npos ? new testsupport::StubFileTagger("", "picky") : nullptr;
}
// Accepts any path, so it would hide PickyTagger if it were asked first.
FileTagger* AnyTagger(const char*) { return new testsupport::StubFileTagger("", "any"); }

// Two records in one array, so their order by address is known.
const TaggerFactory kTaggers[2] = {{&PickyTagger}, {&AnyTagger}};

class Registries : public ::testing::Test {
 protected:
  void TearDown() override {
    pluginhost::ClearPluginItemRegistry();
    pluginhost::ClearHostFunctionRegistry();
  }
};

TEST_F(Registries, RegisterRefusesNullsAndReplacesTheNameOfAKnownRecord) {
  EXPECT_EQ(pluginhost::Register(nullptr, &kTaggers[0]), 0);
  EXPECT_EQ(pluginhost::Register("tagger", nullptr), 0);
  EXPECT_TRUE(pluginhost::PluginItems().empty());
  EXPECT_EQ(pluginhost::Register("first", &kTaggers[0]), 1);
  // The record's address is the key and the name is just data: a second call with the same address
  // succeeds, adds no entry and renames the first one.
  EXPECT_EQ(pluginhost::Register("second", &kTaggers[0]), 1);
  ASSERT_EQ(pluginhost::PluginItems().size(), 1u);
  EXPECT_EQ(pluginhost::PluginItems()[0].name, "second");
}

TEST_F(Registries, LookupsWalkRecordsByAddressAndFallThroughOnNull) {
  // Registered in the reverse of their address order.
  pluginhost::Register("tagger", &kTaggers[1]);
  pluginhost::Register("tagger", &kTaggers[0]);
  // Shows that the order of registration has no effect. Were it used, AnyTagger would answer for
  // both paths below.
  ASSERT_EQ(pluginhost::PluginItems()[0].record, &kTaggers[0]);

  FileTagger* picky = GetCreateFileTagger("/music/picky.flac");
  ASSERT_NE(picky, nullptr);
  EXPECT_STREQ(picky->GetTitle(), "picky");
  delete picky;

  // PickyTagger returns null for this path, which sends the lookup on to the next record.
  FileTagger* fallback = GetCreateFileTagger("/music/other.flac");
  ASSERT_NE(fallback, nullptr);
  EXPECT_STREQ(fallback->GetTitle(), "any");
  delete fallback;

  // Taggers are the sole records here, so lookups for other kinds of object end with null, as does
  // a null type name.
  EXPECT_EQ(NewPcmSource("/music/other.flac"), nullptr);
  EXPECT_EQ(NewAudioStreamer("WaveOut"), nullptr);
  EXPECT_EQ(NewAudioStreamer(nullptr), nullptr);
}

TEST_F(Registries, RegistrationClosesAfterStartUp) {
  pluginhost::CloseRegistration();
  // Refusal after closing looks the same to the plug-in as a null argument: the result is 0 and
  // nothing is stored.
  EXPECT_EQ(pluginhost::Register("tagger", &kTaggers[0]), 0);
  EXPECT_TRUE(pluginhost::PluginItems().empty());
}

TEST_F(Registries, HostFunctionsByExactNameInTheirOrder) {
  pluginhost::RegisterHostFunctions();
  EXPECT_NE(pluginhost::GetFunc("GetHardwareSampleRate"), nullptr);
  // Names are compared with their case, so the lower-case spelling finds nothing.
  EXPECT_EQ(pluginhost::GetFunc("gethardwaresamplerate"), nullptr);
  EXPECT_EQ(pluginhost::GetFunc(nullptr), nullptr);
  EXPECT_EQ(pluginhost::GetFunc("NoSuchFunction"), nullptr);
  for (const char* name : {"GetClientSettingsPath", "GetCreateFileTagger", "GetResamplerSinc",
                           "GetDiskReadMode", "GetDiskReadBufferSize", "GetDiskReadBuffers"})
    EXPECT_NE(pluginhost::GetFunc(name), nullptr) << name;

  auto rate = reinterpret_cast<GetHardwareSampleRateFunc>(pluginhost::GetFunc("GetHardwareSampleRate"));
  EXPECT_EQ(rate(), 0.0);
  pluginhost::SetHardwareSampleRate(44100.0);
  // The function reads the current value at each call, so a plug-in may fetch the pointer once and
  // still see later changes.
  EXPECT_EQ(rate(), 44100.0);
  // The rate outlives the test, and the check above expects to start from 0.
  pluginhost::SetHardwareSampleRate(0.0);

  // No settings file: the documented defaults.
  auto sinc = reinterpret_cast<GetResamplerSincFunc>(pluginhost::GetFunc("GetResamplerSinc"));
  auto mode = reinterpret_cast<GetDiskReadModeFunc>(pluginhost::GetFunc("GetDiskReadMode"));
  auto size = reinterpret_cast<GetDiskReadBufferSizeFunc>(pluginhost::GetFunc("GetDiskReadBufferSize"));
  auto count = reinterpret_cast<GetDiskReadBuffersFunc>(pluginhost::GetFunc("GetDiskReadBuffers"));
  EXPECT_EQ(sinc(), 64);
  EXPECT_EQ(mode(), 2);
  // 262144 bytes are 256 KiB.
  EXPECT_EQ(size(), 262144);
  EXPECT_EQ(count(), 3);
}

}  // namespace
