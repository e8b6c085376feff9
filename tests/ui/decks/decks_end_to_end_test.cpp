// A generated FLAC file through the real decoder and pitch-shift plug-ins:
// prepared by the media loader into deck A, shown by the deck view, played
// forward and then in reverse by worker passes and mixer calls. The panel's
// texts follow the deck and the waveform scrolls with the position.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "decks_test_support.h"
#include "engine/audio_thread/mixer.h"
#include "engine/deck_actions.h"
#include "engine/deck_worker.h"
#include "engine/global_state_lock.h"
#include "engine/output_rate.h"
#include "engine/player.h"
#include "engine/prepare/media_loader.h"
#include "platform/ini_file.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/program_state.h"
#include "support/media_fixtures.h"
#include "ui/decks/deck_panel.h"
#include "ui/decks/deck_waveform.h"
#include "ui/decks/decks_view.h"

namespace {

using decks_test::BarRows;

constexpr double kRate = 44100.0;

class DecksEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* pluginDir = std::getenv("DECKS_PLUGIN_DIR");
    ASSERT_NE(pluginDir, nullptr);
    // The plug-ins stay loaded until the process ends, as in the program.
    ASSERT_EQ(pluginhost::LoadPluginsFrom(pluginDir), pluginhost::LoadResult::Loaded);
  }
  void SetUp() override {
    settingsFolder_ = folder_.path() + "/";
    settings_ = std::make_unique<IniFile>(settingsFolder_ + "bransomelle.ini");
    program::SetSettingsFolder(settingsFolder_);
    program::SetSettings(settings_.get());
    engine::TheMediaLoader().SetBackgroundThreadEnabled(false);
    engine::PublishActiveSampleRate(kRate);
    engine::CreatePlayer();
    testsupport::MediaSpec spec;
    spec.seconds = 1.5;
    spec.frequenciesHz = {440.0, 660.0};
    spec.amplitudes = {0.5, 0.25};
    spec.tags = {{"title", "Tone Poem"}, {"artist", "Generator"}};
    path_ = settingsFolder_ + "tone.flac";
    std::string error;
    ASSERT_TRUE(testsupport::WriteMediaFile(path_, spec, &error)) << error;
  }
  void TearDown() override {
    view_.reset();
    engine::TheMediaLoader().Shutdown();
    engine::DestroyPlayer();
    engine::PublishActiveSampleRate(0.0);
    program::SetSettings(nullptr);
    program::SetSettingsFolder("");
  }

  double Position() {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    return engine::DeckAt(engine::kDeckA)->position.load();
  }
  // Worker passes and 512-frame mixer calls until the position passes target
  // in the direction of play.
  void PlayUntil(double target, bool forward) {
    std::vector<double> period(512 * 2);
    for (int i = 0; i < 2000; ++i) {
      if (forward ? Position() >= target : Position() <= target) return;
      engine::RunDeckWorkerPass();
      engine::MixDecks(period.data(), static_cast<int>(period.size()), 2);
    }
    FAIL() << "the position did not reach " << target;
  }
  // The leftmost column of deck A's waveform that shows a channel-1 bar.
  int LeftmostBar() {
    view_->RefreshDeckA();
    const ui::ArgbBitmap shown(view_->PanelA()->WaveformWindow()->grab().toImage());
    for (int x = 0; x < shown.width(); ++x) {
      if (x == shown.width() / 2) continue;  // the play-head covers its bar
      if (BarRows(shown, x, 11, 49).first >= 0) return x;
    }
    return -1;
  }
  // Where the track's first block lies for the deck's position: the play-head
  // column less four columns per hundredth of a second.
  int ExpectedStartColumn() { return 332 / 2 - 4 * static_cast<int>(std::trunc(Position() * 100)); }

  testsupport::TempDir folder_;
  std::string settingsFolder_;
  std::unique_ptr<IniFile> settings_;
  std::string path_;
  std::unique_ptr<ui::DecksView> view_;
};

TEST_F(DecksEndToEndTest, PanelFollowsAPreparedTrackForwardAndInReverse) {
  engine::TheMediaLoader().Load(path_, engine::kDeckA);
  engine::TheMediaLoader().RunPendingJob();
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    ASSERT_TRUE(engine::DeckAt(engine::kDeckA)->loaded);
  }
  view_ = std::make_unique<ui::DecksView>(nullptr, QRect(0, 0, 1024, 125));
  view_->RefreshDeckA();
  const ui::DeckPanel& panel = *view_->PanelA();
  EXPECT_EQ(panel.textLine(0).text(), "A: 0:00.000 / 0:01");
  EXPECT_EQ(panel.textLine(1).text(), "Tone Poem");
  EXPECT_EQ(panel.textLine(2).text(), "Generator");

  // At the start the track begins under the play-head; the bars carry the
  // tone's level: 2 x mean |x| of a sine of 0.5 is about 0.64 (31 of 49
  // rows), of 0.25 about 0.32 (15 rows). A block is not a whole number of
  // the tone's periods, so single bars vary with the phase; their mean does
  // not. A bar is centred in its half, so its height follows from the end
  // away from the corner marks the search leaves out.
  EXPECT_EQ(LeftmostBar(), 167);
  const ui::ArgbBitmap shown(view_->PanelA()->WaveformWindow()->grab().toImage());
  double upperRows = 0.0, lowerRows = 0.0;
  constexpr int kColumns = 50;
  for (int x = 240; x < 240 + kColumns; ++x) {
    upperRows += (2 * BarRows(shown, x, 11, 49).second - 49) / static_cast<double>(kColumns);
    lowerRows += (49 - 2 * (BarRows(shown, x, 50, 88).first - 52)) / static_cast<double>(kColumns);
  }
  EXPECT_NEAR(upperRows, 31, 1.5);
  EXPECT_NEAR(lowerRows, 15, 1.5);

  // Forward: the start moves left four columns per hundredth.
  engine::TogglePlayDeck(engine::kDeckA);
  PlayUntil(0.25, true);
  const int forwardStart = LeftmostBar();
  EXPECT_EQ(forwardStart, ExpectedStartColumn());
  EXPECT_LT(forwardStart, 100);
  EXPECT_EQ(panel.textLine(0).text().substr(0, 9), "A: 0:00.2");

  // Reverse: it moves back to the right.
  engine::ToggleReverseDeck(engine::kDeckA);
  PlayUntil(0.1, false);
  const int reverseStart = LeftmostBar();
  EXPECT_EQ(reverseStart, ExpectedStartColumn());
  EXPECT_GT(reverseStart, forwardStart + 40);
  EXPECT_EQ(panel.textLine(0).text().substr(0, 8), "A: 0:00.");
}

}  // namespace
