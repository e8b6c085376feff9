// Starting and stopping the audio system against a fake output plug-in.
#include "engine/audio_system.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/deck_worker.h"
#include "engine/output_rate.h"
#include "engine_test_helpers.h"
#include "fake_audio_streamer.h"
#include "support/realtime_privilege.h"

namespace {

using enginetest::FakeAudioStreamer;
using enginetest::FakeStreamerConfig;
using enginetest::RecordingMessageSink;
using enginetest::ScopedSettings;

class AudioSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    enginetest::RegisterFakeStreamer();
    FakeStreamerConfig() = enginetest::FakeStreamerSettings();
    settings.SetString("audio_system_name", "Fake");
    engine::SetEngineCommandSink([this](int command) { commands.push_back(command); });
    engine::CreatePlayer();
  }
  void TearDown() override {
    engine::StopAudioSystem();
    engine::SetEngineCommandSink(nullptr);
    engine::DestroyPlayer();
  }

  static void WaitForCallbacks(int count) {
    for (int i = 0; i < 5000 && FakeAudioStreamer::Current()->Callbacks() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ScopedSettings settings;
  RecordingMessageSink messages;
  std::vector<int> commands;
};

TEST_F(AudioSystemTest, RunsSilentlyAndStopsInOrder) {
  struct Event {
    std::string name;
    int workers;
    double rate;
  };
  std::vector<Event> events;
  FakeStreamerConfig().onEvent = [&events](const std::string& name) {
    events.push_back({name, engine::DeckWorkerThreadCount(), engine::ActiveSampleRate()});
  };

  engine::StartAudioSystem();
  ASSERT_TRUE(engine::IsAudioSystemRunning());
  EXPECT_EQ(engine::ActiveSampleRate(), 48000.0);  // the rate Open read
  WaitForCallbacks(20);
  FakeAudioStreamer* streamer = FakeAudioStreamer::Current();
  ASSERT_GE(streamer->Callbacks(), 20);
  EXPECT_TRUE(streamer->AllSilent());

  engine::StopAudioSystem();
  EXPECT_FALSE(engine::IsAudioSystemRunning());
  EXPECT_EQ(FakeAudioStreamer::Current(), nullptr);
  EXPECT_EQ(engine::DeckWorkerThreadCount(), 0);
  EXPECT_EQ(engine::ActiveSampleRate(), 0.0);

  // Open with the worker running, then the stream stops before it closes, the
  // worker is joined after the close, and the rate is gone before the
  // streamer is destroyed.
  ASSERT_EQ(events.size(), 5u);
  const char* order[] = {"open", "start", "stop", "close", "destroy"};
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].name, order[i]);
  EXPECT_EQ(events[0].workers, 1);
  EXPECT_EQ(events[0].rate, 44100.0);
  EXPECT_EQ(events[3].workers, 1);
  EXPECT_EQ(events[4].workers, 0);
  EXPECT_EQ(events[4].rate, 0.0);
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_TRUE(commands.empty());

  engine::StopAudioSystem();  // a second stop does nothing
  EXPECT_EQ(events.size(), 5u);
}

// A stream that stops by itself is reported once, by name; the audio system
// stays as it was until it is stopped, which then skips the stream's Stop.
TEST_F(AudioSystemTest, StreamThatStopsByItselfIsReportedOnce) {
  std::vector<std::string> events;
  FakeStreamerConfig().onEvent = [&events](const std::string& name) { events.push_back(name); };
  engine::StartAudioSystem();
  WaitForCallbacks(5);
  EXPECT_EQ(engine::TakeStoppedOutput(), std::nullopt);

  FakeAudioStreamer::Current()->StopByItself();
  EXPECT_EQ(engine::TakeStoppedOutput(), std::optional<std::string>("Fake"));
  EXPECT_EQ(engine::TakeStoppedOutput(), std::nullopt);
  EXPECT_TRUE(engine::IsAudioSystemRunning());

  engine::StopAudioSystem();
  EXPECT_EQ(events, (std::vector<std::string>{"open", "start", "close", "destroy"}));
  EXPECT_EQ(engine::TakeStoppedOutput(), std::nullopt);
}

TEST_F(AudioSystemTest, MissingStreamerOpensThePreferences) {
  settings.SetString("audio_system_name", "fake");  // names are compared exactly
  engine::StartAudioSystem();
  EXPECT_FALSE(engine::IsAudioSystemRunning());
  EXPECT_EQ(engine::DeckWorkerThreadCount(), 0);
  EXPECT_EQ(settings.ini().ReadString("preferences", "last_page", ""), "2");
  EXPECT_EQ(commands, std::vector<int>{engine::kPreferencesCommandId});
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(engine::ActiveSampleRate(), 0.0);
}

TEST_F(AudioSystemTest, StreamThatDoesNotOpenLeavesTheSystemRunningSilently) {
  FakeStreamerConfig().openSucceeds = false;
  engine::StartAudioSystem();
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], "Bransomelle cannot initialize the audio system: Fake");
  EXPECT_TRUE(engine::IsAudioSystemRunning());
  EXPECT_EQ(engine::DeckWorkerThreadCount(), 1);
  EXPECT_FALSE(FakeAudioStreamer::Current()->IsRunning());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(FakeAudioStreamer::Current()->Callbacks(), 0);
  EXPECT_EQ(engine::TakeStoppedOutput(), std::nullopt);  // it never played

  engine::StartAudioSystem();  // already running: nothing new
  EXPECT_EQ(messages.texts.size(), 1u);

  engine::StopAudioSystem();
  EXPECT_FALSE(engine::IsAudioSystemRunning());
  EXPECT_EQ(engine::ActiveSampleRate(), 0.0);
}

// The deck worker asks for real-time scheduling one step below the output's
// audio thread; where the system refuses it the worker plays on at normal
// priority, and nothing is shown or reported.
TEST_F(AudioSystemTest, DeckWorkerRunsRealTimeWhereTheSystemAllowsIt) {
  for (const testsupport::RealTimeLimitCase& c : testsupport::RealTimeLimitCases(engine::kDeckWorkerRealTimePriority)) {
    testsupport::Scheduling worker;
    int nice = 99;
    const auto startAndLook = [&] {
      engine::StartAudioSystem();
      std::vector<pid_t> threads;
      for (int i = 0; i < 5000 && threads.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        threads = testsupport::ThreadsNamed("deck worker");
      }
      // The worker takes its name once its scheduling is set.
      ASSERT_EQ(threads.size(), 1u) << c.who;
      worker = testsupport::SchedulingOf(threads[0]);
      nice = testsupport::EffectivePriorityOf(threads[0]) - 120;
      engine::StopAudioSystem();
    };
    if (!testsupport::RunWithRealTimeLimit(c.rtprioLimit, c.expected, startAndLook))
      continue;  // not possible here
    EXPECT_EQ(worker.policy, c.expected ? SCHED_FIFO : SCHED_OTHER) << c.who;
    EXPECT_EQ(worker.priority, c.expected) << c.who;
    if (!c.expected) {
      EXPECT_EQ(nice, 0) << c.who;
    }
    EXPECT_TRUE(messages.texts.empty()) << c.who;
    EXPECT_TRUE(commands.empty()) << c.who;
  }
}

}  // namespace
