// The streamer and the device list on the tests' null ALSA devices, which
// open and run but not in real time (the callback runs as fast as it can).
#include "wave/wave_out_streamer.h"

#include <gtest/gtest.h>
#include <portaudio.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "support/realtime_privilege.h"
#include "wave/wave_out_device.h"
#include "wave_test_support.h"

namespace {

using namespace std::chrono_literals;

std::atomic<long> g_periods{0};
std::atomic<int> g_lastChannels{0};

int CountingMixer(HeapBuf* buffer, int sampleCount, int channelCount) {
  double* out = static_cast<double*>(buffer->Get());
  for (int i = 0; i < sampleCount; ++i) out[i] = 0.0;
  g_lastChannels.store(channelCount);
  g_periods.fetch_add(1);
  return 0;
}

// Waits until the mixer has run a few more periods; false after two seconds.
bool MixerRuns() {
  const long start = g_periods.load();
  for (int i = 0; i < 200; ++i) {
    if (g_periods.load() >= start + 3) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

class WaveOutStreamerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    devices_ = wavetest::FindNullDevices();
    ASSERT_GE(devices_.defaultDevice, 0) << "the tests' ALSA configuration was not read";
    g_periods = 0;
  }
  wavetest::SettingsFolder settings_;
  wavetest::NullDevices devices_;
};

TEST_F(WaveOutStreamerTest, FreshStreamerAnswersTheDefaultRate) {
  WaveOutStreamer streamer;
  EXPECT_EQ(streamer.GetSampleRate(), 44100.0);
  EXPECT_FALSE(streamer.IsRunning());
  EXPECT_EQ(streamer.SampleBits(), 16);
  EXPECT_EQ(streamer.ChannelCount(), 2);
}

TEST_F(WaveOutStreamerTest, WithoutASettingsFileOpensTheDefaultDevice) {
  WaveOutStreamer streamer;
  ASSERT_TRUE(streamer.Open()) << streamer.LastErrorText();
  EXPECT_EQ(streamer.Device(), devices_.defaultDevice);
  EXPECT_EQ(streamer.SampleBits(), 16);
  EXPECT_EQ(streamer.ChannelCount(), 2);
  EXPECT_EQ(streamer.GetSampleRate(), 44100.0);
  streamer.Close();
}

struct FormatCase {
  int storedFormat;
  int rate;
  int bits;
};

TEST_F(WaveOutStreamerTest, OpensStartsAndStopsInEveryFormat) {
  const FormatCase cases[] = {
      {16, 44100, 16},    {24, 48000, 24},   {32, 96000, 32},    {3224, 44100, 24},
      {2424, 192000, 24}, {3232, 88200, 32}, {1616, 176400, 16}, {12, 44100, 16},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "wo_sample_fmt " << c.storedFormat << ", " << c.rate << " Hz");
    settings_.Write("wo_sample_fmt", c.storedFormat);
    settings_.Write("wo_samplerate", c.rate);
    WaveOutStreamer streamer;
    ASSERT_TRUE(streamer.Open()) << streamer.LastErrorText();
    EXPECT_EQ(streamer.SampleBits(), c.bits);
    EXPECT_EQ(streamer.GetSampleRate(), c.rate);
    EXPECT_EQ(streamer.Start(&CountingMixer), paNoError);
    EXPECT_TRUE(streamer.IsRunning());
    EXPECT_TRUE(MixerRuns());
    EXPECT_EQ(g_lastChannels.load(), 2);
    streamer.Stop();
    EXPECT_EQ(streamer.LastError(), paNoError);
    EXPECT_FALSE(streamer.IsRunning());
    // Once Stop has returned the mixer is never called again.
    const long afterStop = g_periods.load();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(g_periods.load(), afterStop);
    streamer.Close();
  }
}

TEST_F(WaveOutStreamerTest, ChannelCountBelowTwoOpensStereo) {
  settings_.Write("wo_output_nch", 1);
  WaveOutStreamer streamer;
  ASSERT_TRUE(streamer.Open()) << streamer.LastErrorText();
  EXPECT_EQ(streamer.ChannelCount(), 2);
  streamer.Close();
}

TEST_F(WaveOutStreamerTest, RateOfZeroOrLessOpensAtTheDefaultRate) {
  for (int stored : {0, -1}) {
    settings_.Write("wo_samplerate", stored);
    WaveOutStreamer streamer;
    EXPECT_TRUE(streamer.Open()) << stored << ": " << streamer.LastErrorText();
    EXPECT_EQ(streamer.GetSampleRate(), 44100.0) << stored;
    streamer.Close();
  }
}

TEST_F(WaveOutStreamerTest, RefusedRateFailsButIsStillAnswered) {
  settings_.Write("wo_samplerate", 1000);
  WaveOutStreamer streamer;
  EXPECT_FALSE(streamer.Open());
  EXPECT_EQ(streamer.LastError(), paInvalidSampleRate);
  EXPECT_EQ(streamer.GetSampleRate(), 1000.0);
  streamer.Close();
}

TEST_F(WaveOutStreamerTest, DeviceThatCannotPlayFailsToOpen) {
  const struct {
    int device;
    int error;
  } cases[] = {
      {99, paInvalidDevice},  // gone: no such index
      {-5, paInvalidDevice},
      {devices_.mic, paInvalidChannelCount},  // capture only
  };
  for (const auto& c : cases) {
    settings_.Write("wo_output_dev", c.device);
    WaveOutStreamer streamer;
    EXPECT_FALSE(streamer.Open()) << c.device;
    EXPECT_EQ(streamer.LastError(), c.error) << c.device;
    EXPECT_STRNE(streamer.LastErrorText(), Pa_GetErrorText(paNoError));
    // The library is initialised but there is no stream to start.
    EXPECT_EQ(streamer.Start(&CountingMixer), paBadStreamPtr);
    EXPECT_FALSE(streamer.IsRunning());
    streamer.Close();
  }
}

TEST_F(WaveOutStreamerTest, StartAndStopOutOfTurnKeepTheState) {
  WaveOutStreamer streamer;
  ASSERT_TRUE(streamer.Open());
  streamer.Stop();
  EXPECT_EQ(streamer.LastError(), paStreamIsStopped);
  EXPECT_FALSE(streamer.IsRunning());
  ASSERT_EQ(streamer.Start(&CountingMixer), paNoError);
  EXPECT_EQ(streamer.Start(&CountingMixer), paStreamIsNotStopped);
  EXPECT_TRUE(streamer.IsRunning());
  EXPECT_TRUE(MixerRuns());
  streamer.Stop();
  EXPECT_FALSE(streamer.IsRunning());
  streamer.Close();
}

TEST_F(WaveOutStreamerTest, DeviceListWhileStreamingLeavesTheStreamPlaying) {
  WaveOutStreamer streamer;
  ASSERT_TRUE(streamer.Open());
  ASSERT_EQ(streamer.Start(&CountingMixer), paNoError);
  ASSERT_TRUE(MixerRuns());
  WaveOutDevice devices;
  devices.Enumerate();
  EXPECT_EQ(devices.LastError(), paNoError);
  EXPECT_FALSE(devices.Outputs().empty());
  EXPECT_TRUE(MixerRuns());
  streamer.Stop();
  streamer.Close();
}

TEST_F(WaveOutStreamerTest, DestroyingAnOpenStreamerClosesIt) {
  auto streamer = std::make_unique<WaveOutStreamer>();
  ASSERT_TRUE(streamer->Open());
  ASSERT_EQ(streamer->Start(&CountingMixer), paNoError);
  ASSERT_TRUE(MixerRuns());
  streamer.reset();
  const long afterDestroy = g_periods.load();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(g_periods.load(), afterDestroy);
}

TEST_F(WaveOutStreamerTest, DeviceListHoldsTheAlsaDevicesByIndex) {
  WaveOutDevice devices;
  EXPECT_EQ(devices.GetDefaultOutputDevice(), -1);
  EXPECT_EQ(devices.GetDefaultInputDevice(), -1);
  devices.Enumerate();
  EXPECT_EQ(devices.LastError(), paNoError);
  EXPECT_EQ(devices.HostApiType(), paALSA);
  EXPECT_EQ(devices.GetDefaultOutputDevice(), devices_.defaultDevice);
  EXPECT_EQ(devices.GetDefaultInputDevice(), devices_.defaultDevice);

  ASSERT_EQ(devices.Outputs().size(), 3u);
  EXPECT_EQ(devices.Outputs()[0].index, devices_.nulldev);
  EXPECT_EQ(devices.Outputs()[0].name, "nulldev");
  EXPECT_EQ(devices.Outputs()[1].index, devices_.speaker);
  EXPECT_EQ(devices.Outputs()[1].name, "speaker");
  EXPECT_EQ(devices.Outputs()[2].index, devices_.defaultDevice);
  EXPECT_EQ(devices.OutputRowOf(devices_.speaker), 1);
  EXPECT_EQ(devices.OutputRowOf(devices_.mic), -1);
  EXPECT_EQ(devices.OutputRowOf(99), -1);

  // The capture-only device is an input only.
  ASSERT_EQ(devices.Inputs().size(), 4u);
  EXPECT_EQ(devices.Inputs()[1].index, devices_.mic);

  // A second listing rebuilds rather than appends.
  devices.Enumerate();
  EXPECT_EQ(devices.Outputs().size(), 3u);
}

std::atomic<int> g_audioThreadPolicy{-1};
std::atomic<int> g_audioThreadPriority{-1};

int SchedulingRecorder(HeapBuf* buffer, int sampleCount, int channelCount) {
  const testsupport::Scheduling scheduling = testsupport::SchedulingOfCurrentThread();
  g_audioThreadPolicy = scheduling.policy;
  g_audioThreadPriority = scheduling.priority;
  return CountingMixer(buffer, sampleCount, channelCount);
}

// The audio thread runs real-time where the system allows it; where it does
// not, the stream plays all the same at normal priority and nothing fails.
TEST_F(WaveOutStreamerTest, AudioThreadRunsRealTimeWhereTheSystemAllowsIt) {
  for (const testsupport::RealTimeLimitCase& c :
       testsupport::RealTimeLimitCases(kStreamCallbackRealTimePriority)) {
    int started = -1;
    bool ran = false;
    const auto play = [&] {
      WaveOutStreamer streamer;
      ASSERT_TRUE(streamer.Open()) << streamer.LastErrorText();
      started = streamer.Start(&SchedulingRecorder);
      // Periods that come once Start has returned show the scheduling it set.
      ran = MixerRuns();
      streamer.Stop();
      streamer.Close();
    };
    if (!testsupport::RunWithRealTimeLimit(c.rtprioLimit, c.expected, play)) continue;  // not possible here
    EXPECT_EQ(started, paNoError) << c.who;
    EXPECT_TRUE(ran) << c.who;
    EXPECT_EQ(g_audioThreadPolicy.load(), c.expected ? SCHED_FIFO : SCHED_OTHER) << c.who;
    EXPECT_EQ(g_audioThreadPriority.load(), c.expected) << c.who;
  }
}

// Where the system refuses the audio thread real-time priority, one line on
// standard error says so, with the priority asked, the limit and where to
// read on; a granted request, or one granted lower, says nothing.
TEST_F(WaveOutStreamerTest, ARefusedRealTimeRequestIsToldInOneLine) {
  for (const testsupport::RealTimeLimitCase& c :
       testsupport::RealTimeLimitCases(kStreamCallbackRealTimePriority)) {
    std::string told;
    const auto play = [&] {
      WaveOutStreamer streamer;
      ASSERT_TRUE(streamer.Open()) << streamer.LastErrorText();
      testing::internal::CaptureStderr();
      streamer.Start(&CountingMixer);
      told = testing::internal::GetCapturedStderr();
      streamer.Stop();
      streamer.Close();
    };
    if (!testsupport::RunWithRealTimeLimit(c.rtprioLimit, c.expected, play)) continue;  // not possible here
    if (c.expected > 0) {
      EXPECT_EQ(told.find("Bransomelle:"), std::string::npos) << c.who << ": " << told;
    } else {
      EXPECT_EQ(
          told,
          "Bransomelle: the audio output thread runs at normal priority: the system refused it real-time "
          "priority 5 (its limit, ulimit -r, is 0); see \"Real-time priority, for sound that never drops "
          "out\" in README.md\n")
          << c.who;
    }
  }
}

// Another thread of the program connects to a server of its own (a bus, a
// display) while the stream opens, then closes that connection: the device
// is still the machine's own, and it plays on.
TEST_F(WaveOutStreamerTest, AConnectionAnotherThreadMakesDuringTheOpenIsNotTheDevices) {
  // Connections pile up, unaccepted, in the listener's backlog, so that one
  // is made within any moment of the open.
  constexpr int kMostConnections = 4000;
  testsupport::TempDir dir;
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::string path = dir.File("bus");
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, kMostConnections), 0);
  std::atomic<bool> opening{true};
  std::atomic<int> connects{0};
  std::vector<int> ends;
  std::thread other([&] {
    while (opening && connects < kMostConnections) {
      const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        break;
      }
      ends.push_back(client);
      connects++;
      std::this_thread::sleep_for(20us);
    }
  });
  for (int i = 0; connects == 0 && i < 2000; ++i) std::this_thread::sleep_for(1ms);
  // A busy machine may keep the other thread off the processor for a whole
  // open: such an open shows nothing, and is made again.
  constexpr int kMostOpens = 20;
  WaveOutStreamer streamer;
  int connectsBefore = 0, connectsAfter = 0;
  bool opened = false;
  for (int open = 0; open < kMostOpens; ++open) {
    connectsBefore = connects;
    opened = streamer.Open();
    connectsAfter = connects;
    if (!opened || connectsAfter > connectsBefore + 1 || connectsAfter >= kMostConnections) break;
    streamer.Close();
  }
  opening = false;
  other.join();
  for (int end : ends) ::close(end);
  ::close(listener);
  ASSERT_TRUE(opened) << streamer.LastErrorText();
  ASSERT_GT(connectsAfter, connectsBefore + 1) << "in each of the opens, the other thread made no connection";
  ASSERT_LT(connectsAfter, kMostConnections) << "the other thread stopped connecting before the open ended";

  ASSERT_EQ(streamer.Start(&CountingMixer), paNoError);
  EXPECT_TRUE(MixerRuns());
  EXPECT_TRUE(streamer.IsRunning());
  streamer.Stop();
  streamer.Close();
}

}  // namespace
