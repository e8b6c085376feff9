// A generated FLAC file through the real decoder plug-in: prepared by the
// media loader, loaded into deck A and played by worker passes and mixer
// calls, first through a pass-through shifter (the samples must survive the
// cache file), then through the real pitch shifter (tone and length kept).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../engine_test_helpers.h"
#include "engine/audio_thread/mixer.h"
#include "engine/deck_worker.h"
#include "engine/global_state_lock.h"
#include "engine/output_rate.h"
#include "engine/prepare/media_loader.h"
#include "pluginhost/plugin_loader.h"
#include "support/media_fixtures.h"

namespace {

constexpr double kRate = 44100.0;

class PrepareEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* pluginDir = std::getenv("ENGINE_PLUGIN_DIR");
    ASSERT_NE(pluginDir, nullptr);
    // The plug-ins stay loaded until the process ends, as in the program.
    ASSERT_EQ(pluginhost::LoadPluginsFrom(pluginDir), pluginhost::LoadResult::Loaded);
  }
  void SetUp() override {
    engine::TheMediaLoader().SetBackgroundThreadEnabled(false);
    engine::PublishActiveSampleRate(kRate);  // the file's own rate: no resampling
    engine::CreatePlayer();
    spec.sampleRate = 44100;
    spec.seconds = 1.5;
    spec.frequenciesHz = {440.0, 660.0};
    spec.amplitudes = {0.5, 0.25};
    path = settings.folder() + "tone.flac";
    std::string error;
    ASSERT_TRUE(testsupport::WriteMediaFile(path, spec, &error)) << error;
  }
  void TearDown() override {
    engine::TheMediaLoader().Shutdown();
    engine::DestroyPlayer();
    engine::PublishActiveSampleRate(0.0);
  }

  engine::Deck& PrepareIntoDeckA() {
    engine::TheMediaLoader().Load(path, engine::kDeckA);
    engine::TheMediaLoader().RunPendingJob();
    engine::Deck* deck = engine::DeckAt(engine::kDeckA);
    EXPECT_TRUE(deck->loaded);
    return *deck;
  }

  // Plays the deck to its end; the interleaved stereo output.
  static std::vector<double> PlayToTheEnd(engine::Deck& deck) {
    std::vector<double> output;
    std::vector<double> period(512 * 2);
    deck.playing = true;
    for (int i = 0; i < 100000 && deck.playing; ++i) {
      engine::RunDeckWorkerPass();
      // A chunk still on its way from the disk leaves a period silent: the
      // signal is compared without the waits.
      if (deck.QueuedBytes() == 0 && !deck.endOfSource) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      engine::MixDecks(period.data(), static_cast<int>(period.size()), 2);
      output.insert(output.end(), period.begin(), period.end());
    }
    return output;
  }

  enginetest::ScopedSettings settings;
  testsupport::MediaSpec spec;
  std::string path;
};

TEST_F(PrepareEndToEndTest, CacheFileCarriesTheDecodedSignal) {
  const int64_t frames = testsupport::FrameCount(spec);
  for (int antidote : {0, 4}) {
    settings.SetInt("antidote", antidote);
    engine::Deck& deck = PrepareIntoDeckA();
    ASSERT_TRUE(deck.loaded);
    EXPECT_NEAR(deck.length, 1.5, 1.0 / kRate);
    {
      std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
      deck.pitchShifter = std::make_unique<testsupport::FakePitchShift>();
      // What the load queued came through the plug-in's shifter.
      deck.Seek(0.0);
    }
    const std::vector<double> output = PlayToTheEnd(deck);
    ASSERT_GE(output.size(), static_cast<size_t>(frames * 2));
    const double tolerance = antidote == 0 ? 0x1p-15 : 0.0;
    for (int64_t frame = 0; frame < frames; ++frame) {
      for (int channel = 0; channel < 2; ++channel) {
        ASSERT_NEAR(output[2 * frame + channel], testsupport::Pcm16Value(spec, frame, channel), tolerance)
            << "antidote " << antidote << " frame " << frame << " channel " << channel;
      }
    }
    for (size_t i = static_cast<size_t>(frames * 2); i < output.size(); ++i) ASSERT_EQ(output[i], 0.0);
    EXPECT_EQ(deck.position, deck.length);
    engine::EjectDeckA();
  }
}

// Upward zero crossings per second of one channel over frames first .. last.
double ToneFrequency(const std::vector<double>& output, int channel, size_t first, size_t last) {
  int crossings = 0;
  for (size_t frame = first + 1; frame < last; ++frame)
    if (output[2 * (frame - 1) + channel] < 0.0 && output[2 * frame + channel] >= 0.0) ++crossings;
  return crossings / ((last - first) / kRate);
}

TEST_F(PrepareEndToEndTest, RealShifterKeepsToneAndLength) {
  engine::Deck& deck = PrepareIntoDeckA();
  ASSERT_TRUE(deck.loaded);
  const std::vector<double> output = PlayToTheEnd(deck);
  // Everything the track holds is heard: the shifter's tail is drained at the end.
  size_t lastSound = 0;
  for (size_t frame = 0; frame < output.size() / 2; ++frame)
    if (std::fabs(output[2 * frame]) > 1e-3) lastSound = frame;
  const double frames = static_cast<double>(testsupport::FrameCount(spec));
  EXPECT_NEAR(lastSound, frames, frames * 0.02);
  EXPECT_NEAR(ToneFrequency(output, 0, 11025, 55125), 440.0, 5.0);
  EXPECT_NEAR(ToneFrequency(output, 1, 11025, 55125), 660.0, 5.0);
}

}  // namespace
