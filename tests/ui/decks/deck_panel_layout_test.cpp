// Where the view puts its panels and a panel its parts.
#include "ui/decks/deck_panel_layout.h"

#include <gtest/gtest.h>

namespace {

// Spans as [left, right) and [top, bottom).
void ExpectSpan(const QRect& rect, int left, int top, int right, int bottom) {
  EXPECT_EQ(rect.left(), left);
  EXPECT_EQ(rect.top(), top);
  EXPECT_EQ(rect.left() + rect.width(), right);
  EXPECT_EQ(rect.top() + rect.height(), bottom);
}

TEST(DeckPanelLayout, MainWindow1024PixelsWide) {
  const ui::DecksViewLayout view = ui::LayOutDecksView(QSize(1024, 125));
  ExpectSpan(view.deckA, 0, 0, 512, 125);
  ExpectSpan(view.deckB, 512, 0, 1024, 125);

  const ui::DeckPanelLayout a = ui::LayOutDeckPanel(ui::kDeckSideA, 512);
  ExpectSpan(a.waveform, 5, 5, 337, 105);
  const ui::DeckPanelLayout b = ui::LayOutDeckPanel(ui::kDeckSideB, 512);
  ExpectSpan(b.waveform, 170, 5, 507, 105);
  for (int k = 0; k < ui::kDeckTextLineCount; ++k) {
    SCOPED_TRACE(k);
    ExpectSpan(a.lines[k], 347, 5 + 20 * k, 507, 25 + 20 * k);
    ExpectSpan(b.lines[k], 5, 5 + 20 * k, 165, 25 + 20 * k);
  }
  const int labelLefts[] = {5, 136, 267, 398};
  for (int i = 0; i < ui::kDeckHotCueLabelCount; ++i) {
    SCOPED_TRACE(i);
    ExpectSpan(a.hotCueLabels[i], labelLefts[i], 105, labelLefts[i] + 126, 125);
    EXPECT_EQ(b.hotCueLabels[i], a.hotCueLabels[i]);
  }
  // The fourth label ends past the panel's right edge (clipped there).
  EXPECT_GT(a.hotCueLabels[3].left() + a.hotCueLabels[3].width(), 512);
}

TEST(DeckPanelLayout, OddWidthsSplitInSinglePrecision) {
  // (W + 5) x 0.33 in single precision: 1000 x 0.33f is just above 330.
  const ui::DeckPanelLayout a = ui::LayOutDeckPanel(ui::kDeckSideA, 995);
  EXPECT_EQ(a.waveform.left() + a.waveform.width(), 995 - 330 - 5);
  const ui::DeckPanelLayout b = ui::LayOutDeckPanel(ui::kDeckSideB, 301);
  EXPECT_EQ(b.waveform.left(), 100);  // trunc(306 x 0.33f) = 100
  EXPECT_EQ(b.lines[0].left() + b.lines[0].width(), 95);
  const ui::DecksViewLayout view = ui::LayOutDecksView(QSize(1025, 125));
  EXPECT_EQ(view.deckA.width(), 512);
  EXPECT_EQ(view.deckB.left(), 512);
}

}  // namespace
