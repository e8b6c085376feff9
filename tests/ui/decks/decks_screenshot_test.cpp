// Both panels with tracks loaded, offscreen, kept as a picture for a person
// to look at (test-artifacts/decks_view.png in the build folder).
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <mutex>

#include "decks_test_support.h"
#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "ui/decks/deck_panel.h"
#include "ui/decks/deck_waveform.h"
#include "ui/decks/decks_view.h"

namespace {

// How many pixels of a rectangle have the colour.
int CountColor(const QImage& image, const QRect& area, uint32_t argb) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) == argb) ++count;
  return count;
}

class DecksScreenshotTest : public decks_test::PlayerFixture {};

TEST_F(DecksScreenshotTest, BothPanelsWithTracks) {
  std::vector<decks_test::PeakBlock> tone;
  for (int b = 0; b < 40000; ++b) {
    const float envelope = 0.5f + 0.45f * static_cast<float>(std::sin(b / 90.0));
    tone.emplace_back(envelope * (0.6f + 0.4f * ((b * 37) % 11) / 10.0f), envelope * 0.8f);
  }
  const std::string path = folder_.File("tone.pk");
  decks_test::WritePeaksFile(path, tone);
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    engine::Deck& a = *engine::DeckAt(engine::kDeckA);
    decks_test::MakeDeckShowPeaks(a, path, 42.125);
    a.length = 100.0;
    a.title = "Night Drive (Extended Mix With A Title Too Long For Its Line)";
    a.artist = "The Offscreen Orchestra";
    a.faderDb.store(-3.456);
    a.cuePoint = 12.5;
    a.hotCues = {{1, 10.5}, {3, 62.0}};
    engine::Deck& b = *engine::DeckAt(engine::kDeckB);
    decks_test::MakeDeckShowPeaks(b, path, 0.3);
    b.length = 100.0;
    b.title = "Sunrise";
    b.artist = "Liberation Sans";
    b.faderDb.store(-150.0);
    b.hotCues = {{2, 1.0}, {4, 2.0}};
  }
  ui::DecksView view(nullptr, QRect(0, 0, 1024, 125));
  view.RefreshDeckA();
  view.RefreshDeckB();
  EXPECT_EQ(QFontInfo(view.PanelA()->smallFont()).family(), "Liberation Sans");

  const QImage shot = view.Window()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(shot.size(), QSize(1024, 125));
  if (const char* folder = std::getenv("BRANSOMELLE_TEST_ARTIFACTS")) {
    EXPECT_TRUE(shot.save(QString::fromUtf8(folder) + "/decks_view.png"));
  }

  // Bars in both waveforms, text in both text columns and hot-cue rows, and
  // the background everywhere else in the margins.
  EXPECT_GT(CountColor(shot, QRect(5, 5, 332, 100), ui::kWaveformBar), 2000);
  EXPECT_GT(CountColor(shot, QRect(512 + 170, 5, 337, 100), ui::kWaveformBar), 1000);
  EXPECT_GT(CountColor(shot, QRect(347, 5, 160, 100), ui::kDeckPanelTextColor), 50);
  EXPECT_GT(CountColor(shot, QRect(512 + 5, 5, 160, 100), ui::kDeckPanelTextColor), 50);
  EXPECT_GT(CountColor(shot, QRect(5, 105, 260, 20), ui::kDeckPanelTextColor), 20);
  EXPECT_EQ(CountColor(shot, QRect(0, 0, 1024, 5), 0xFF333333u), 1024 * 5);
  // The long title is cut at its line's right end: nothing drawn past it.
  EXPECT_EQ(CountColor(shot, QRect(507, 25, 5, 20), 0xFF333333u), 5 * 20);
}

}  // namespace
