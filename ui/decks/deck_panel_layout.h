#pragma once
// Where the deck view puts its two panels and where a panel puts its
// waveform, its five text lines and its four hot-cue labels, for the size the
// window has when it is first laid out. Later sizes follow by anchoring.
#include <QRect>
#include <QSize>
#include <array>

#include "ui/kit/window_sizer.h"

namespace ui {

// Deck A's panel keeps its waveform left of its texts (side -1), deck B's
// right of them (side +1), so both decks' texts meet in the middle.
constexpr int kDeckSideA = -1;
constexpr int kDeckSideB = +1;

constexpr int kDeckTextLineCount = 5;
constexpr int kDeckHotCueLabelCount = 4;

struct DecksViewLayout {
  QRect deckA;
  QRect deckB;
};

// The left and the right half of a view of the given client size.
DecksViewLayout LayOutDecksView(QSize client);
Anchors DecksViewPanelAnchors(int side);

struct DeckPanelLayout {
  QRect waveform;
  std::array<QRect, kDeckTextLineCount> lines;  // position, title, artist, fader, cue point
  std::array<QRect, kDeckHotCueLabelCount> hotCueLabels;
};

// The layout of a panel whose client area is panelWidth wide.
DeckPanelLayout LayOutDeckPanel(int side, int panelWidth);

// How each part follows the panel's size afterwards.
Anchors DeckPanelTextAnchors(int side);
inline constexpr Anchors kDeckPanelHotCueAnchors{0, 0, 0, 0};
inline constexpr Anchors kDeckPanelWaveformAnchors{0, 0, 1, 0};

}  // namespace ui
