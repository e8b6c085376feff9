// Both panels with tracks loaded, offscreen, kept as a picture for a person
// to look at (test-artifacts/decks_view.png in the build folder).
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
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

// Checks that line 1 of the panel, drawn at origin in the shot, shows its
// text whole: the font's advance fits the column, and what the panel drew is
// the text drawn without a right edge, with no ink past the column.
void ExpectPositionLineWhole(const QImage& shot, const ui::DeckPanel& panel, QPoint origin) {
  const ui::StaticText& line = panel.textLine(0);
  ASSERT_NE(line.font(), nullptr);
  const QFont& font = *line.font();
  const QString text = QString::fromStdString(line.text());
  SCOPED_TRACE(line.text() + " at " + std::to_string(font.pixelSize()) + " px");
  EXPECT_GE(font.pixelSize(), ui::kDeckPanelSmallFontPx);
  EXPECT_LE(QFontMetrics(font).horizontalAdvance(text), line.rect().width());

  constexpr int kRoomPastTheEdge = 200;
  QImage whole(line.rect().width() + kRoomPastTheEdge, line.rect().height(), QImage::Format_ARGB32);
  whole.fill(0xFF333333u);
  {
    QPainter painter(&whole);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(ui::kDeckPanelTextColor));
    painter.drawText(whole.rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  }
  EXPECT_EQ(CountColor(whole, QRect(line.rect().width(), 0, kRoomPastTheEdge, whole.height()), 0xFF333333u),
            kRoomPastTheEdge * whole.height())
      << "ink past the column's right edge";
  const QRect drawn = line.rect().translated(origin);
  int differing = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if (shot.pixel(drawn.left() + x, drawn.top() + y) != whole.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0) << "the panel drew something else than the text in its font";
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
  // A track shorter than ten minutes keeps the large font.
  EXPECT_EQ(view.PanelA()->textLine(0).font()->pixelSize(), ui::kDeckPanelLargeFontPx);
  ExpectPositionLineWhole(shot, *view.PanelA(), QPoint(0, 0));
  ExpectPositionLineWhole(shot, *view.PanelB(), QPoint(512, 0));
}

// Positions and lengths of ten minutes and more, up to 999 minutes, read whole
// at the main window's default width.
TEST_F(DecksScreenshotTest, LongTracksShowTheirWholePositionAndLength) {
  struct Case {
    double positionA, lengthA;
    const char* lineA;
    double positionB, lengthB;
    const char* lineB;
  };
  const Case cases[] = {
      {0.0, 7500.0, "A: 0:00.000 / 125:00", 6644.2265, 7200.0, "B: 110:44.226 / 120:00"},
      {752.0435, 1800.0, "A: 12:32.043 / 30:00", 599.9995, 599.0, "B: 9:59.999 / 9:59"},
      {59999.9995, 59999.0, "A: 999:59.999 / 999:59", 6644.2265, 6700.0, "B: 110:44.226 / 111:40"},
  };
  ui::DecksView view(nullptr, QRect(0, 0, 1024, 125));
  for (const Case& c : cases) {
    {
      std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
      engine::Deck& a = *engine::DeckAt(engine::kDeckA);
      a.position.store(c.positionA);
      a.length = c.lengthA;
      engine::Deck& b = *engine::DeckAt(engine::kDeckB);
      b.position.store(c.positionB);
      b.length = c.lengthB;
    }
    view.RefreshDeckA();
    view.RefreshDeckB();
    ASSERT_EQ(view.PanelA()->textLine(0).text(), c.lineA);
    ASSERT_EQ(view.PanelB()->textLine(0).text(), c.lineB);
    const QImage shot = view.Window()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const char* folder = std::getenv("BRANSOMELLE_TEST_ARTIFACTS");
    if (folder && &c == cases) {
      EXPECT_TRUE(shot.save(QString::fromUtf8(folder) + "/decks_view_long_tracks.png"));
    }
    ExpectPositionLineWhole(shot, *view.PanelA(), QPoint(0, 0));
    ExpectPositionLineWhole(shot, *view.PanelB(), QPoint(512, 0));
  }
}

}  // namespace
