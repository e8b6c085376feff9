// Starting and stopping the audio system against a fake output plug-in.
#include "engine/audio_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "engine/audio_thread/mixer.h"
#include "engine/deck_worker.h"
#include "engine/output_rate.h"
#include "engine_test_helpers.h"
#include "fake_audio_streamer.h"
#include "support/realtime_privilege.h"
#include "support/temp_dir.h"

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

// The id of a given-up stream's audio thread may go to another thread,
// whose scheduling the deck worker would then follow.
TEST_F(AudioSystemTest, AGivenUpStreamsAudioThreadIsForgotten) {
  engine::StartAudioSystem();
  WaitForCallbacks(5);
  EXPECT_NE(engine::AudioThreadId(), 0);
  FakeAudioStreamer::Current()->StopByItself();
  ASSERT_EQ(engine::TakeStoppedOutput(), std::optional<std::string>("Fake"));
  EXPECT_EQ(engine::AudioThreadId(), 0);
}

// Standard error into a file while the object lives, read as it grows.
class StderrToFile {
 public:
  StderrToFile() : path_(dir_.File("stderr")) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(file, 2);
    ::close(file);
  }
  ~StderrToFile() {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  std::string Text() const {
    std::fflush(stderr);
    return testsupport::ReadFileBytes(path_);
  }

 private:
  testsupport::TempDir dir_;
  std::string path_;
  int saved_ = -1;
};

// The deck worker asks for real-time priority one below the audio thread's.
// Where the system refuses it that, one line on standard error says so, once
// per start of the audio system. Here the audio thread is raised from outside
// while the worker runs as an ordinary user without a real-time limit.
TEST_F(AudioSystemTest, ARefusedRealTimeRequestOfTheDeckWorkerIsToldOnce) {
  if (!testsupport::RealTimeSchedulingAllowed(5))
    GTEST_SKIP() << "no thread here may take real-time priority";
  const std::string line =
      "Bransomelle: the deck worker thread runs at normal priority: the system refused it real-time priority "
      "4 "
      "(its limit, ulimit -r, is 0); see \"Real-time priority, for sound that never drops out\" in "
      "README.md\n";
  std::atomic<bool> started{false};
  std::atomic<bool> done{false};
  // Started here, it keeps the privilege the ordinary user's thread lacks.
  std::thread raiser([&] {
    while (!done) {
      const pid_t audioThread = started ? engine::AudioThreadId() : 0;
      if (audioThread != 0 && testsupport::SchedulingOf(audioThread).priority != 5) {
        sched_param parameters{};
        parameters.sched_priority = 5;
        sched_setscheduler(audioThread, SCHED_FIFO, &parameters);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::string told;
  const auto run = [&] {
    StderrToFile captured;
    engine::StartAudioSystem();
    started = true;
    // The worker looks at the audio thread a few times a second; the limit
    // only keeps a failure from hanging.
    for (int i = 0; i < 10000 && captured.Text().find(line) == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A few more looks tell nothing new.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    engine::StopAudioSystem();
    started = false;
    told = captured.Text();
  };
  const bool ran = testsupport::RunAsOrdinaryUser(0, run);
  done = true;
  raiser.join();
  if (!ran) GTEST_SKIP() << "the real-time limit cannot be set here";
  EXPECT_EQ(told, line);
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

TEST(DeckWorkerPriority, IsOneBelowTheAudioThreadOrNormal) {
  const struct {
    int audio;
    int worker;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {5, 4}, {95, 94}, {99, 98}};
  for (const auto& c : cases) EXPECT_EQ(engine::DeckWorkerPriorityFor(c.audio), c.worker) << c.audio;
}

// The deck worker follows the audio thread one step below whatever the
// system granted it; where the audio thread got no real-time priority the
// worker plays on at normal priority, and nothing is shown or reported.
TEST_F(AudioSystemTest, DeckWorkerRunsOneBelowTheAudioThreadWhateverTheLimit) {
  constexpr int kAsked = 5;  // what the output plug-in's audio thread asks for
  FakeStreamerConfig().callbackRealTimePriority = kAsked;
  const struct {
    const char* who;
    int rtprioLimit;  // -1: root's own privilege
    int audio;
    int worker;  // 0: normal scheduling
  } cases[] = {
      {"a privileged process", -1, 5, 4},   {"a user without a real-time limit", 0, 0, 0},
      {"a user whose limit is 1", 1, 1, 0}, {"a user whose limit is 3", 3, 3, 2},
      {"a user whose limit is 5", 5, 5, 4}, {"a user in the audio group (limit 95)", 95, 5, 4},
  };
  for (const auto& c : cases) {
    testsupport::Scheduling audio;
    testsupport::Scheduling worker;
    int nice = 99;
    const auto startAndLook = [&] {
      engine::StartAudioSystem();
      WaitForCallbacks(5);
      const pid_t audioThread = engine::AudioThreadId();
      ASSERT_NE(audioThread, 0) << c.who;
      std::vector<pid_t> threads;
      // The worker looks at the audio thread a few times a second; the limit
      // only keeps a failure from hanging.
      for (int i = 0; i < 10000; ++i) {
        threads = testsupport::ThreadsNamed("deck worker");
        audio = testsupport::SchedulingOf(audioThread);
        if (threads.size() == 1) {
          worker = testsupport::SchedulingOf(threads[0]);
          if (worker.priority == c.worker && audio.priority == c.audio) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_EQ(threads.size(), 1u) << c.who;
      nice = testsupport::EffectivePriorityOf(threads[0]) - 120;
      engine::StopAudioSystem();
    };
    if (!testsupport::RunWithRealTimeLimit(c.rtprioLimit, c.audio, startAndLook))
      continue;  // not possible here
    EXPECT_EQ(audio.policy, c.audio ? SCHED_FIFO : SCHED_OTHER) << c.who;
    EXPECT_EQ(audio.priority, c.audio) << c.who;
    EXPECT_EQ(worker.policy, c.worker ? SCHED_FIFO : SCHED_OTHER) << c.who;
    EXPECT_EQ(worker.priority, c.worker) << c.who;
    if (!c.worker && c.rtprioLimit >= 0) {
      EXPECT_EQ(nice, 0) << c.who;  // an ordinary user may not lower it
    }
    EXPECT_TRUE(messages.texts.empty()) << c.who;
    EXPECT_TRUE(commands.empty()) << c.who;
  }
}

}  // namespace
