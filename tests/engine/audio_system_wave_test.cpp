// The audio system through the real output plug-in, on a null ALSA device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio_system.h"
#include "engine/global_state_lock.h"
#include "engine/output_rate.h"
#include "engine_test_helpers.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/registries.h"

namespace {

TEST(AudioSystemWaveTest, PlaysThroughTheOutputPluginAndStopsCleanly) {
  const char* pluginDir = std::getenv("ENGINE_PLUGIN_DIR");
  ASSERT_NE(pluginDir, nullptr);
  enginetest::ScopedSettings settings;  // also the plug-in's settings folder
  enginetest::RecordingMessageSink messages;
  ASSERT_EQ(pluginhost::LoadPluginsFrom(pluginDir), pluginhost::LoadResult::Loaded);
  engine::CreatePlayer();

  engine::StartAudioSystem();
  ASSERT_TRUE(messages.texts.empty()) << messages.texts[0];
  ASSERT_TRUE(engine::IsAudioSystemRunning());
  EXPECT_EQ(engine::ActiveSampleRate(), 44100.0);  // the plug-in's default rate

  enginetest::FakeTrack track;
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    track = enginetest::LoadFakeTrack(engine::kDeckA, testsupport::MakeConstantSignal(441000, 0.25, 0.25));
    track.deck->playing = true;
  }
  // The stream's callback mixes the deck, so its position moves.
  bool moved = false;
  for (int i = 0; i < 5000 && !moved; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    moved = track.deck->position > 0.0;
  }
  EXPECT_TRUE(moved);

  engine::StopAudioSystem();
  EXPECT_FALSE(engine::IsAudioSystemRunning());
  EXPECT_EQ(engine::ActiveSampleRate(), 0.0);
  const double stoppedAt = track.deck->position;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(track.deck->position, stoppedAt);

  engine::DestroyPlayer();
  // The modules stay loaded to the end of the process, as in the program, so
  // that what system libraries keep is still attributed to them.
}

}  // namespace
