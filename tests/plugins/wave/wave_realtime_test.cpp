// The plug-in as the program uses it: loaded by the program's plug-in
// loader, its "WaveOut" streamer playing through the default ALSA device in
// real time. That device plays into a JACK server with a dummy backend,
// started by the tests' CTest fixture, or by the tests themselves when they
// run without it.
#include <gtest/gtest.h>
#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/paths.h"
#include "pluginhost/audio_streamer.h"
#include "pluginhost/lookups.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/program_state.h"
#include "pluginhost/registries.h"
#include "support/jack_server/jack_server.h"
#include "support/temp_dir.h"
#include "wave/wave_out_device.h"
#include "wave/wave_out_streamer.h"
#include "wave_test_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::atomic<long> g_frames{0};

int CountFrames(HeapBuf* buffer, int sampleCount, int channelCount) {
  double* out = static_cast<double*>(buffer->Get());
  for (int i = 0; i < sampleCount; ++i) out[i] = 0.0;
  g_frames.fetch_add(sampleCount / (channelCount > 0 ? channelCount : 1), std::memory_order_relaxed);
  return 0;
}

// Why the JACK server is not there, or "" when it is. Without the fixture's
// server (the binary run by itself), the tests start one of their own under
// the name the ALSA configuration plays to.
std::string JackServerProblem(std::unique_ptr<testsupport::JackServer>& own) {
  const char* statusPath = std::getenv("WAVE_JACKD_STATUS");
  if (!statusPath) return "WAVE_JACKD_STATUS is not set";
  std::string status = testsupport::ReadFileBytes(statusPath);
  while (!status.empty() && (status.back() == '\n' || status.back() == ' ')) status.pop_back();
  if (status.empty()) {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    if (!name) return "JACK_DEFAULT_SERVER is not set";
    own = std::make_unique<testsupport::JackServer>(name, 256);
    return own->Start();
  }
  return status == "ready" ? "" : status;
}

class WaveRealTimeOutput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    problem_ = new std::string(JackServerProblem(ownServer_));
    if (!problem_->empty()) return;
    home_ = new testsupport::TempDir();
    program::SetSettingsFolder(home_->path() + "/");
    const std::string plugins = home_->path() + "/plugins/";
    ASSERT_TRUE(platform::MakeFolders(plugins));
    ASSERT_TRUE(testsupport::WriteFileBytes(plugins + "bransomelle-wave.so",
                                            testsupport::ReadFileBytes(std::getenv("WAVE_PLUGIN"))));
    ASSERT_EQ(pluginhost::LoadPluginsFrom(plugins), pluginhost::LoadResult::Loaded);
  }
  static void TearDownTestSuite() {
    pluginhost::FreePluginModules();
    pluginhost::ClearPluginModuleTable();
    pluginhost::ClearPluginItemRegistry();
    pluginhost::ClearHostFunctionRegistry();
    delete home_;
    home_ = nullptr;
    delete problem_;
    problem_ = nullptr;
    ownServer_.reset();
  }
  void SetUp() override {
    if (!problem_->empty()) GTEST_SKIP() << "no JACK server for the real-time tests: " << *problem_;
  }
  void WriteSetting(const char* key, int value) {
    IniFile(program::SettingsFolder() + kWaveSettingsFileName).WriteIniInt(key, value, kWaveSection);
  }

  static std::string* problem_;
  static testsupport::TempDir* home_;
  static std::unique_ptr<testsupport::JackServer> ownServer_;
};
std::string* WaveRealTimeOutput::problem_ = nullptr;
std::unique_ptr<testsupport::JackServer> WaveRealTimeOutput::ownServer_;
testsupport::TempDir* WaveRealTimeOutput::home_ = nullptr;

struct Format {
  int rate;
  int bits;
};

void PrintTo(const Format& format, std::ostream* out) {
  *out << format.bits << " bit, " << format.rate << " Hz";
}

class WaveRealTimeFormat : public WaveRealTimeOutput, public ::testing::WithParamInterface<Format> {};

TEST_P(WaveRealTimeFormat, PlaysOneSecondPerSecondAndStopsCalling) {
  const Format format = GetParam();
  WriteSetting("wo_samplerate", format.rate);
  WriteSetting("wo_sample_fmt", format.bits);
  AudioStreamer* streamer = NewAudioStreamer("WaveOut");
  ASSERT_TRUE(streamer);
  EXPECT_EQ(streamer->GetSampleRate(), 44100.0);
  ASSERT_TRUE(streamer->Open());
  EXPECT_EQ(streamer->GetSampleRate(), format.rate);

  ASSERT_EQ(streamer->Start(&CountFrames), 0);
  EXPECT_TRUE(streamer->IsRunning());
  // One second of wall time should bring about one second of frames. The
  // JACK server runs without real-time priority, so on a busy machine it can
  // fall behind for a while; a window on pace proves the stream real-time (a
  // stream that is not paced by the device never lands in one), so up to
  // three windows are measured.
  std::string windows;
  bool onPace = false;
  for (int window = 0; window < 3 && !onPace; ++window) {
    const long framesAtStart = g_frames.load();
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(1s);
    const long frames = g_frames.load() - framesAtStart;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    onPace = std::abs(frames / seconds - format.rate) <= 0.15 * format.rate;
    windows += " " + std::to_string(frames) + " frames in " + std::to_string(seconds) + " s;";
  }
  EXPECT_TRUE(onPace) << "no window within 15% of " << format.rate << " Hz:" << windows;

  streamer->Stop();
  EXPECT_FALSE(streamer->IsRunning());
  const long afterStop = g_frames.load();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(g_frames.load(), afterStop) << "the mixer was called after Stop returned";
  streamer->Close();
  delete streamer;
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveRealTimeFormat,
                         ::testing::Values(Format{44100, 16}, Format{48000, 16}, Format{44100, 24},
                                           Format{48000, 24}, Format{44100, 32}, Format{48000, 32}),
                         [](const ::testing::TestParamInfo<Format>& info) {
                           return std::to_string(info.param.rate) + "Hz_" + std::to_string(info.param.bits) +
                                  "bit";
                         });

// While a JACK server runs, the library brings up no host API of its own
// for it (its client would sit in the server's graph, and its shut-down
// asserts once the server has died): every device listed is an ALSA one.
TEST_F(WaveRealTimeOutput, LibraryHasNoJackHostApi) {
  ASSERT_EQ(Pa_Initialize(), paNoError);
  EXPECT_LT(Pa_HostApiTypeIdToHostApiIndex(paJACK), 0);
  EXPECT_EQ(Pa_GetHostApiCount(), 1);
  Pa_Terminate();

  WaveOutDevice devices;
  devices.Enumerate();
  ASSERT_FALSE(devices.Outputs().empty());
  ASSERT_EQ(Pa_Initialize(), paNoError);
  const int alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
  for (const AudioDeviceName& device : devices.Outputs())
    EXPECT_EQ(Pa_GetDeviceInfo(device.index)->hostApi, alsa) << device.name;
  Pa_Terminate();
}

}  // namespace
