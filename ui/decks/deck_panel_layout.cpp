#include "ui/decks/deck_panel_layout.h"

namespace ui {

namespace {

constexpr int kMargin = 5;
constexpr int kWaveformTop = 5;
constexpr int kWaveformHeight = 100;
constexpr int kTextGap = 10;  // between deck A's waveform and its texts
constexpr int kLineHeight = 20;
constexpr int kHotCueTop = 105;
constexpr int kHotCueBottom = 125;

QRect Span(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

}  // namespace

DecksViewLayout LayOutDecksView(QSize client) {
  const int half = client.width() / 2;
  return {QRect(0, 0, half, client.height()), QRect(half, 0, half, client.height())};
}

Anchors DecksViewPanelAnchors(int side) {
  return side == kDeckSideA ? Anchors{0, 0, 0.5, 1} : Anchors{0.5, 0, 1, 1};
}

DeckPanelLayout LayOutDeckPanel(int side, int panelWidth) {
  DeckPanelLayout layout;
  // The texts get a third of the width, computed in single precision as the
  // layout always has been, so every width lands on the same pixel.
  const int third = static_cast<int>(static_cast<float>(panelWidth + kMargin) * 0.33f);
  int textLeft, textRight;
  if (side == kDeckSideA) {
    layout.waveform =
        Span(kMargin, kWaveformTop, panelWidth - third - kMargin, kWaveformTop + kWaveformHeight);
    textLeft = layout.waveform.left() + layout.waveform.width() + kTextGap;
    textRight = panelWidth - kMargin;
  } else {
    layout.waveform = Span(third, kWaveformTop, panelWidth - kMargin, kWaveformTop + kWaveformHeight);
    textLeft = kMargin;
    textRight = layout.waveform.left() - kMargin;
  }
  for (int k = 0; k < kDeckTextLineCount; ++k) {
    const int top = kMargin + kLineHeight * k;
    layout.lines[k] = Span(textLeft, top, textRight, top + kLineHeight);
  }
  // The fourth label runs a few pixels past the right edge and is clipped.
  const int labelWidth = (panelWidth - kMargin) / kDeckHotCueLabelCount;
  for (int i = 0; i < kDeckHotCueLabelCount; ++i) {
    const int left = kMargin + i * (kMargin + labelWidth);
    layout.hotCueLabels[i] = Span(left, kHotCueTop, left + labelWidth, kHotCueBottom);
  }
  return layout;
}

Anchors DeckPanelTextAnchors(int side) {
  // Deck A's texts keep their width and follow the right edge; deck B's stay.
  return side == kDeckSideA ? Anchors{1, 0, 1, 0} : Anchors{0, 0, 0, 0};
}

}  // namespace ui
