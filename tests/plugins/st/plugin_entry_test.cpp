// The built module as the program sees it: its one export, and the program's
// own loader and lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_service.h"
#include "platform/module_loader.h"
#include "pluginhost/lookups.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/registries.h"
#include "support/temp_dir.h"

namespace {

// The module is looked up relative to the test program's folder, so the working directory does not
// matter.
std::string ModulePath() { return testsupport::ProgramDir() + "/plugins/bransomelle-st.so"; }

struct Registration {
  std::string name;
  const void* record;
};
// Register and GetFunc are plain function pointers with no context argument, so what they record
// has to live in globals. SetUp clears both before each test.
std::vector<Registration> g_registered;
int g_getFuncCalls = 0;

int RecordRegister(const char* name, const void* record) {
  g_registered.push_back({name, record});
  return 1;
}
// It answers null for any name, so an entry that relied on a host function would get nothing, and
// the count shows that it asked.
void* CountGetFunc(const char*) {
  ++g_getFuncCalls;
  return nullptr;
}

// Feeds 1000 frames at tempo 2 and flushes: exactly 500 frames come out.
void ExpectWorkingShifter(PitchShift* shifter) {
  ASSERT_NE(shifter, nullptr);
  shifter->SetSampleRate(48000.0);
  shifter->SetChannels(2);
  shifter->SetTempo(2.0);
  double* input = shifter->GetInputBuffer(1000);
  ASSERT_NE(input, nullptr);
  for (int i = 0; i < 2000; ++i) input[i] = (i % 100) / 100.0 - 0.5;
  shifter->PutSamples(1000);
  shifter->Flush();
  std::vector<double> out(2 * 1000);
  EXPECT_EQ(shifter->ReceiveSamples(1000, out.data()), 500);
  delete shifter;
}

// Each test loads the module and looks up its entry afresh. TearDown also runs after a failed
// assertion in SetUp, hence its check for a null module.
class StPluginEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    g_registered.clear();
    g_getFuncCalls = 0;
    std::string error;
    module_ = platform::LoadModule(ModulePath(), &error);
    ASSERT_NE(module_, nullptr) << error;
    entry_ =
        reinterpret_cast<PluginEntryFunc>(platform::FindModuleExport(module_, BRANSOMELLE_PLUGIN_ENTRY_NAME));
    ASSERT_NE(entry_, nullptr);
  }
  void TearDown() override {
    if (module_) platform::FreeModule(module_);
  }
  PluginHost Host(int32_t version) { return PluginHost{version, nullptr, &RecordRegister, &CountGetFunc}; }

  void* module_ = nullptr;
  PluginEntryFunc entry_ = nullptr;
};

// Nothing clears the list between the calls, so the single check at the end covers all six
// refusals: no host, three versions and two missing callbacks.
TEST_F(StPluginEntry, RefusesAnUnusableHostAndRegistersNothing) {
  EXPECT_EQ(entry_(module_, nullptr), 0);
  for (int32_t version : {100, 102, 0}) {
    PluginHost host = Host(version);
    EXPECT_EQ(entry_(module_, &host), 0) << version;
  }
  PluginHost noGetFunc = Host(kPluginHostVersion);
  noGetFunc.GetFunc = nullptr;
  EXPECT_EQ(entry_(module_, &noGetFunc), 0);
  PluginHost noRegister = Host(kPluginHostVersion);
  noRegister.Register = nullptr;
  EXPECT_EQ(entry_(module_, &noRegister), 0);
  EXPECT_TRUE(g_registered.empty());
}

TEST_F(StPluginEntry, RegistersTheSoundTouchShifterWithoutFetchingHostFunctions) {
  PluginHost host = Host(kPluginHostVersion);
  ASSERT_EQ(entry_(module_, &host), 1);
  EXPECT_EQ(g_getFuncCalls, 0);
  ASSERT_EQ(g_registered.size(), 1u);
  EXPECT_EQ(g_registered[0].name, "pitch_shift:SoundTouch");
  const auto* factory = static_cast<const PitchShiftFactory*>(g_registered[0].record);
  ASSERT_NE(factory->Create, nullptr);
  // The helper deletes the shifter before TearDown unloads the module, whose code the destructor
  // needs.
  ExpectWorkingShifter(factory->Create());
}

// It keeps the texts and answers Ok at once, so a loader message cannot hold up the run and the
// test can require that there was none.
struct SilentSink : platform::MessageSink {
  std::vector<std::string> texts;
  platform::MessageAnswer Show(const platform::MessageRequest& request) override {
    texts.push_back(request.text);
    return platform::MessageAnswer::Ok;
  }
};

TEST(StPluginInProgram, TheLoaderLoadsItAndNewPitchShiftGivesAWorkingShifter) {
  SilentSink sink;
  platform::SetMessageSink(&sink);
  testsupport::TempDir dir;
  const std::string folder = dir.path() + "/";
  // The module is copied into a folder of its own, so the loader meets just this one plugin there.
  ASSERT_TRUE(
      testsupport::WriteFileBytes(folder + "bransomelle-st.so", testsupport::ReadFileBytes(ModulePath())));

  ASSERT_EQ(pluginhost::LoadPluginsFrom(folder), pluginhost::LoadResult::Loaded);
  EXPECT_TRUE(sink.texts.empty());
  ExpectWorkingShifter(NewPitchShift());

  // The sink is a local variable, so its pointer must be withdrawn before the test returns. The
  // modules can be freed now because the helper has already deleted the shifter; clearing the
  // tables keeps entries for the freed module from reaching a later test.
  platform::SetMessageSink(nullptr);
  pluginhost::FreePluginModules();
  pluginhost::ClearPluginModuleTable();
  pluginhost::ClearPluginItemRegistry();
}

}  // namespace
