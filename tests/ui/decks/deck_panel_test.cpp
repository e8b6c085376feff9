// The deck view and its panels over the engine's player: layout, anchoring
// and the refresh of the texts.
#include "ui/decks/deck_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>
#include <mutex>

#include "decks_test_support.h"
#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "ui/decks/deck_panel_registry.h"
#include "ui/decks/deck_texts.h"
#include "ui/decks/decks_view.h"

namespace {

using decks_test::PlayerFixture;

class DeckPanelTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    view_ = std::make_unique<ui::DecksView>(nullptr, QRect(0, 0, 1024, 125));
  }
  void TearDown() override {
    view_.reset();
    PlayerFixture::TearDown();
  }
  const ui::DeckPanel& A() const { return *view_->PanelA(); }
  const ui::DeckPanel& B() const { return *view_->PanelB(); }
  std::string Text(const ui::DeckPanel& panel, int line) const { return panel.textLine(line).text(); }
  std::string Label(const ui::DeckPanel& panel, int label) const { return panel.hotCueLabel(label).text(); }
  void Refresh() {
    view_->RefreshDeckA();
    view_->RefreshDeckB();
  }

  std::unique_ptr<ui::DecksView> view_;
};

TEST_F(DeckPanelTest, LaysOutBothPanelsAt1024Pixels) {
  EXPECT_EQ(A().geometry(), QRect(0, 0, 512, 125));
  EXPECT_EQ(B().geometry(), QRect(512, 0, 512, 125));
  EXPECT_EQ(A().side(), ui::kDeckSideA);
  EXPECT_EQ(B().side(), ui::kDeckSideB);
  EXPECT_EQ(A().WaveformWindow()->geometry(), QRect(5, 5, 332, 100));
  EXPECT_EQ(B().WaveformWindow()->geometry(), QRect(170, 5, 337, 100));
  EXPECT_EQ(A().textLine(0).rect(), QRect(347, 5, 160, 20));
  EXPECT_EQ(B().textLine(4).rect(), QRect(5, 85, 160, 20));
  EXPECT_EQ(A().hotCueLabel(3).rect(), QRect(398, 105, 126, 20));
  EXPECT_EQ(ui::DeckAPanel, view_->PanelA());
  EXPECT_EQ(ui::DeckBPanel, view_->PanelB());
  // Arial at 20 and 14 pixels, normal weight.
  EXPECT_EQ(A().largeFont().pixelSize(), 20);
  EXPECT_EQ(A().smallFont().pixelSize(), 14);
  EXPECT_EQ(A().smallFont().weight(), QFont::Normal);
  EXPECT_EQ(A().smallFont().family(), "Arial");
}

TEST_F(DeckPanelTest, WideningMovesDeckATextsAndGrowsBothWaveforms) {
  view_->Window()->resize(1224, 125);
  EXPECT_EQ(A().geometry(), QRect(0, 0, 612, 125));
  EXPECT_EQ(B().geometry(), QRect(612, 0, 612, 125));
  // Deck A: the waveform's right edge and the texts follow the panel's edge.
  EXPECT_EQ(A().WaveformWindow()->geometry(), QRect(5, 5, 432, 100));
  EXPECT_EQ(A().textLine(0).rect(), QRect(447, 5, 160, 20));
  // Deck B: the waveform grows to the right, the texts stay at the left.
  EXPECT_EQ(B().WaveformWindow()->geometry(), QRect(170, 5, 437, 100));
  EXPECT_EQ(B().textLine(0).rect(), QRect(5, 5, 160, 20));
  EXPECT_EQ(A().hotCueLabel(1).rect(), QRect(136, 105, 126, 20));
  // Back to the first width: everything where it started.
  view_->Window()->resize(1024, 125);
  EXPECT_EQ(A().WaveformWindow()->geometry(), QRect(5, 5, 332, 100));
  EXPECT_EQ(A().textLine(0).rect(), QRect(347, 5, 160, 20));
}

// The main window makes the view while it still has its first size and takes
// its saved size before it is shown: the panels are laid out for the size
// on screen, then follow by anchoring.
TEST_F(DeckPanelTest, LaysOutForTheSizeItFirstAppearsWith) {
  QWidget main;
  main.resize(487, 400);
  view_ = std::make_unique<ui::DecksView>(&main, QRect(0, 0, 487, 125));
  view_->Window()->setGeometry(0, 0, 1024, 125);
  main.resize(1024, 400);
  main.show();
  QApplication::processEvents();
  EXPECT_EQ(A().WaveformWindow()->geometry(), QRect(5, 5, 332, 100));
  EXPECT_EQ(A().textLine(0).rect(), QRect(347, 5, 160, 20));
  EXPECT_EQ(B().WaveformWindow()->geometry(), QRect(170, 5, 337, 100));
  EXPECT_EQ(A().hotCueLabel(3).rect(), QRect(398, 105, 126, 20));
  view_->Window()->resize(1224, 125);
  EXPECT_EQ(A().textLine(0).rect(), QRect(447, 5, 160, 20));
  EXPECT_EQ(B().WaveformWindow()->geometry(), QRect(170, 5, 437, 100));
  view_.reset();
}

TEST_F(DeckPanelTest, MinimisingAndRestoringMovesNothing) {
  QWidget main;
  main.resize(1024, 400);
  view_ = std::make_unique<ui::DecksView>(&main, QRect(0, 0, 1024, 125));
  main.show();
  main.showMinimized();
  QApplication::processEvents();
  main.showNormal();
  QApplication::processEvents();
  EXPECT_EQ(A().WaveformWindow()->geometry(), QRect(5, 5, 332, 100));
  EXPECT_EQ(B().geometry(), QRect(512, 0, 512, 125));
  EXPECT_EQ(B().textLine(1).rect(), QRect(5, 25, 160, 20));
  view_.reset();
}

TEST_F(DeckPanelTest, ShowsTheDecksValues) {
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    engine::Deck& a = *engine::DeckAt(engine::kDeckA);
    a.position.store(75.5);
    a.length = 200.9;
    a.title = "Ärger im Paradies";
    a.artist = "Die Band";
    a.faderDb.store(-3.456);
    a.cuePoint = 0.25;
    a.hotCues = {{1, 10.5}, {3, 62.0}};
    engine::Deck& b = *engine::DeckAt(engine::kDeckB);
    b.faderDb.store(-150.0);
    b.hotCues = {{2, 1.0}, {4, 2.0}};
  }
  Refresh();
  EXPECT_EQ(Text(A(), 0), "A: 1:15.500 / 3:20");
  EXPECT_EQ(Text(A(), 1), "Ärger im Paradies");
  EXPECT_EQ(Text(A(), 2), "Die Band");
  EXPECT_EQ(Text(A(), 3), "FDR: -3.46dB");
  EXPECT_EQ(Text(A(), 4), "CP: 0:00.250");
  EXPECT_EQ(Label(A(), 0), "HC1: 0:10.500");
  EXPECT_EQ(Label(A(), 1), "HC3: 1:02.000");
  EXPECT_EQ(Label(A(), 2), "");
  EXPECT_EQ(Label(A(), 3), "");
  // A fresh deck B: zeros, empty title and artist, silence; hot cues 2 and 4
  // packed to the left.
  EXPECT_EQ(Text(B(), 0), "B: 0:00.000 / 0:00");
  EXPECT_EQ(Text(B(), 1), "");
  EXPECT_EQ(Text(B(), 3), "FDR: -inf dB");
  EXPECT_EQ(Text(B(), 4), "CP: 0:00.000");
  EXPECT_EQ(Label(B(), 0), "HC2: 0:01.000");
  EXPECT_EQ(Label(B(), 1), "HC4: 0:02.000");
  EXPECT_EQ(Label(B(), 2), "");

  // Clearing hot cue 1 moves hot cue 3 to the first label at the next refresh.
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    engine::DeckAt(engine::kDeckA)->ClearHotCue(1);
  }
  Refresh();
  EXPECT_EQ(Label(A(), 0), "HC3: 1:02.000");
  EXPECT_EQ(Label(A(), 1), "");
}

// Line 1 takes the largest size from the large font down to the small one
// that fits its column, for the length as well as the position: the size
// holds for the whole track.
TEST_F(DeckPanelTest, PositionLineTakesTheLargestFittingSizeForTheWholeTrack) {
  struct Case {
    double length;
    std::vector<double> positions;  // all shown in one size
  };
  const Case cases[] = {
      {200.9, {0.0, 75.5, 200.9}},
      {599.0, {0.0, 599.9995}},
      {1800.0, {0.0, 599.9995, 752.0435, 1800.0}},
      {7500.0, {0.0, 6644.2265, 7500.0}},
      {59999.0, {0.0, 59999.9995}},
  };
  const ui::StaticText& line = A().textLine(0);
  const auto advance = [&](int pixelSize, const std::string& text) {
    QFont font = *line.font();
    font.setPixelSize(pixelSize);
    return QFontMetrics(font).horizontalAdvance(QString::fromStdString(text));
  };
  for (const Case& c : cases) {
    int size = 0;
    for (double position : c.positions) {
      {
        std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
        engine::Deck& a = *engine::DeckAt(engine::kDeckA);
        a.position.store(position);
        a.length = c.length;
      }
      Refresh();
      SCOPED_TRACE(Text(A(), 0));
      if (size == 0) size = line.font()->pixelSize();
      EXPECT_EQ(line.font()->pixelSize(), size) << "changed within the track";
      EXPECT_LE(advance(size, Text(A(), 0)), line.rect().width());
    }
    // One pixel more would not fit the track's end.
    if (size < ui::kDeckPanelLargeFontPx) {
      EXPECT_GT(advance(size + 1, ui::FormatPositionLine('A', c.length, c.length)), line.rect().width());
    }
    EXPECT_GE(size, ui::kDeckPanelSmallFontPx);
    // Tracks shorter than ten minutes fit, and keep the large font.
    if (c.length < 600) {
      EXPECT_EQ(size, ui::kDeckPanelLargeFontPx);
    }
  }
}

TEST_F(DeckPanelTest, RedrawsOnlyTextsThatChanged) {
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    engine::DeckAt(engine::kDeckA)->title = "One";
    engine::DeckAt(engine::kDeckA)->hotCues = {{2, 5.0}};
  }
  Refresh();
  const int titleRepaints = A().textLine(1).repaintRequests();
  const int faderRepaints = A().textLine(3).repaintRequests();
  const int labelRepaints = A().hotCueLabel(0).repaintRequests();
  const int emptyLabelRepaints = A().hotCueLabel(1).repaintRequests();
  Refresh();
  EXPECT_EQ(A().textLine(1).repaintRequests(), titleRepaints);
  EXPECT_EQ(A().textLine(3).repaintRequests(), faderRepaints);
  // A label that keeps its hot cue is not redrawn, nor is an empty one.
  EXPECT_EQ(A().hotCueLabel(0).repaintRequests(), labelRepaints);
  EXPECT_EQ(A().hotCueLabel(1).repaintRequests(), emptyLabelRepaints);
  EXPECT_EQ(Label(A(), 0), "HC2: 0:05.000");

  // A new track (a replaced deck) shows its title at the next refresh.
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    engine::EjectDeckA();
    engine::DeckAt(engine::kDeckA)->title = "Two";
  }
  Refresh();
  EXPECT_EQ(Text(A(), 1), "Two");
  EXPECT_EQ(A().textLine(1).repaintRequests(), titleRepaints + 1);
  EXPECT_EQ(Label(A(), 0), "");
}

TEST(DeckPanelWithoutPlayer, ShowsZerosAndLeavesTheRegistryWhenDestroyed) {
  ASSERT_EQ(engine::ThePlayer(), nullptr);
  {
    ui::DecksView view(nullptr, QRect(0, 0, 1024, 125));
    view.RefreshDeckA();
    view.RefreshDeckB();
    EXPECT_EQ(view.PanelA()->textLine(0).text(), "A: 0:00.000 / 0:00");
    EXPECT_EQ(view.PanelB()->textLine(0).text(), "B: 0:00.000 / 0:00");
    EXPECT_EQ(view.PanelA()->textLine(3).text(), "FDR: 0.00dB");
    EXPECT_EQ(view.PanelA()->textLine(1).text(), "");
  }
  EXPECT_EQ(ui::DeckAPanel, nullptr);
  EXPECT_EQ(ui::DeckBPanel, nullptr);
}

}  // namespace
