// The built module, loaded as the host loads it, entered with test hosts.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pluginhost/audio_properties.h"
#include "pluginhost/plugin_host.h"
#include "support/temp_dir.h"
#include "wave/wave_out_page.h"

namespace {

// The name is copied into a string, but the record stays the bare pointer the module passed in, so
// it is used only while that module is still loaded.
struct Registration {
  std::string name;
  const void* record;
};
// The host callbacks are plain function pointers with no context argument, so what they record and
// what they offer has to live in globals. SetUp resets them before each test.
std::vector<Registration> g_registered;
bool g_offerSettingsPath = true;
bool g_offerHardwareRate = true;

int RecordRegister(const char* name, const void* record) {
  g_registered.push_back({name, record});
  return 1;
}
// While this is empty, SettingsFolder answers a path that is not meant to exist. Otherwise the
// pointer it returns points into this string and holds only until the string changes.
std::string g_settingsFolder;
const char* SettingsFolder() {
  return g_settingsFolder.empty() ? "/nonexistent-bransomelle-settings/" : g_settingsFolder.c_str();
}
double HardwareRate() { return 0.0; }
// A function whose flag is off gets the same nullptr as an unknown name, which is how a test plays
// a host that lacks it.
void* OfferFunctions(const char* name) {
  if (g_offerSettingsPath && std::strcmp(name, HOST_FN_GET_CLIENT_SETTINGS_PATH) == 0)
    return reinterpret_cast<void*>(&SettingsFolder);
  if (g_offerHardwareRate && std::strcmp(name, HOST_FN_GET_HARDWARE_SAMPLE_RATE) == 0)
    return reinterpret_cast<void*>(&HardwareRate);
  return nullptr;
}

class WavePluginEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    g_registered.clear();
    g_offerSettingsPath = true;
    g_offerHardwareRate = true;
    g_settingsFolder.clear();
    const char* path = std::getenv("WAVE_PLUGIN");
    ASSERT_TRUE(path);
    // RTLD_NOW resolves the module's functions at load time, so a missing one fails the assertion
    // here and not in the middle of a test. RTLD_LOCAL keeps the module's symbols from serving
    // libraries loaded later.
    module_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(module_) << dlerror();
    entry_ = reinterpret_cast<PluginEntryFunc>(dlsym(module_, BRANSOMELLE_PLUGIN_ENTRY_NAME));
    ASSERT_TRUE(entry_);
  }
  void TearDown() override {
    // Null when the load failed or when a test has already unloaded the module itself, so the
    // handle is never closed twice.
    if (module_) dlclose(module_);
  }
  PluginHost GoodHost() { return {kPluginHostVersion, nullptr, &RecordRegister, &OfferFunctions}; }

  void* module_ = nullptr;
  PluginEntryFunc entry_ = nullptr;
};

TEST_F(WavePluginEntry, RefusesABadHostAndRegistersNothing) {
  EXPECT_EQ(entry_(module_, nullptr), 0);
  EXPECT_TRUE(g_registered.empty());

  // Each case spoils exactly one thing and leaves the rest in order, so a refusal can only come
  // from that one. The versions show that neither 100 nor 102 passes, even with all functions on
  // offer.
  struct Case {
    const char* what;
    int version;
    bool withRegister, withGetFunc, settingsPath, hardwareRate;
  } cases[] = {
      {"version 100", 100, true, true, true, true},
      {"version 102", 102, true, true, true, true},
      {"no GetFunc", kPluginHostVersion, true, false, true, true},
      {"no Register", kPluginHostVersion, false, true, true, true},
      {"no GetClientSettingsPath", kPluginHostVersion, true, true, false, true},
      {"no GetHardwareSampleRate", kPluginHostVersion, true, true, true, false},
  };
  for (const Case& c : cases) {
    PluginHost host = {c.version, nullptr, c.withRegister ? &RecordRegister : nullptr,
                       c.withGetFunc ? &OfferFunctions : nullptr};
    g_offerSettingsPath = c.settingsPath;
    g_offerHardwareRate = c.hardwareRate;
    EXPECT_EQ(entry_(module_, &host), 0) << c.what;
    // Nothing may be registered before the checks are complete, since a refused module would leave
    // its records behind in the host.
    EXPECT_TRUE(g_registered.empty()) << c.what;
  }
}

TEST_F(WavePluginEntry, RegistersTheThreeWaveOutItemsInOrder) {
  PluginHost host = GoodHost();
  ASSERT_EQ(entry_(module_, &host), 1);
  ASSERT_EQ(g_registered.size(), 3u);
  EXPECT_EQ(g_registered[0].name, "audio_streamer:WaveOut");
  EXPECT_EQ(g_registered[1].name, "audio_device:WaveOut");
  EXPECT_EQ(g_registered[2].name, "audio_properties:WaveOut");

  // Each record makes its object, which its own module destroys.
  auto* streamers = static_cast<const AudioStreamerFactory*>(g_registered[0].record);
  AudioStreamer* streamer = streamers->Create();
  ASSERT_TRUE(streamer);
  EXPECT_EQ(streamer->GetSampleRate(), 44100.0);
  EXPECT_FALSE(streamer->IsRunning());
  // Close is called here on a streamer that was never opened, which has to be harmless.
  streamer->Close();
  // The destructor runs code inside the module, so the object must go before TearDown unloads it.
  // The same holds for the device and the properties page below.
  delete streamer;

  auto* devices = static_cast<const AudioDeviceFactory*>(g_registered[1].record);
  AudioDevice* device = devices->Create();
  ASSERT_TRUE(device);
  // A new device object answers -1 until Enumerate has filled it in.
  EXPECT_EQ(device->GetDefaultOutputDevice(), -1);
  device->Enumerate();
  EXPECT_GE(device->GetDefaultOutputDevice(), 0);
  delete device;

  auto* pages = static_cast<const AudioPropertiesFactory*>(g_registered[2].record);
  AudioProperties* properties = pages->Create();
  ASSERT_TRUE(properties);
  delete properties;
}

// The page writes its choices behind the UI through the plug-in's own
// settings store; a choice made just before the plug-in is unloaded is in
// the file all the same.
TEST_F(WavePluginEntry, AChoiceJustBeforeTheUnloadReachesTheFile) {
  testsupport::TempDir dir;
  // The trailing "/" matters because the plug-in puts its file name straight after the folder
  // text.
  g_settingsFolder = dir.path() + "/";
  PluginHost host = GoodHost();
  ASSERT_EQ(entry_(module_, &host), 1);
  const AudioPropertiesFactory* factory = nullptr;
  for (const Registration& registration : g_registered)
    if (registration.name == "audio_properties:WaveOut")
      factory = static_cast<const AudioPropertiesFactory*>(registration.record);
  ASSERT_TRUE(factory);
  {
    // The inner scope destroys the page and then its parent widget before dlclose, so no code of
    // the module is needed once it is gone.
    QWidget parent;
    AudioProperties* properties = factory->Create();
    ASSERT_TRUE(properties);
    properties->Show(&parent, 0, 0);
    auto* formats = parent.findChild<QComboBox*>(QString::number(kAudioFormatListId));
    ASSERT_TRUE(formats);
    formats->setCurrentIndex(13);  // "32 bit, 48000 Hz"
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the user,
    // so the test emits it by hand. Row 13 is in the third group of six (13 / 6 = 2, 32 bit) and
    // second within it (13 % 6 = 1, 48000 Hz).
    emit formats->activated(13);
    delete properties;
  }
  dlclose(module_);
  // Keeps TearDown from closing the handle again.
  module_ = nullptr;
  const std::string text = testsupport::ReadFileBytes(dir.File("bransomelle_wave.ini"));
  // The whole file is compared, so an extra key, a missing one or another order fails too.
  EXPECT_EQ(text, "[bransomelle_wave]\nwo_sample_fmt=32\nwo_samplerate=48000\n");
}

}  // namespace
