#pragma once
// One deck's panel: its waveform window, five text lines (position and
// length, title, artist, fader level, cue point) and four hot-cue labels, on
// the panel background 0x333333. Refresh copies the deck's values under the
// GlobalStateLock, sets the texts that changed and repaints the waveform when
// what it is drawn from changed; the main window calls it every 33 ms. UI
// thread only.
#include <QFont>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <array>
#include <optional>

#include "ui/decks/deck_panel_layout.h"
#include "ui/decks/deck_waveform.h"
#include "ui/decks/static_text.h"
#include "ui/kit/virtual_window_painter.h"
#include "ui/kit/window_sizer.h"

namespace ui {

class WaveformView;

constexpr int kDeckPanelBackgroundColorRef = 0x333333;
constexpr uint32_t kDeckPanelTextColor = 0xFFD2D2D2u;
constexpr int kDeckPanelSmallFontPx = 14;
constexpr int kDeckPanelLargeFontPx = 20;
// Line 1 steps down from the large font one pixel at a time, to the small
// font's size at the least, until position and length fit its column.
constexpr int kDeckPanelNarrowerFontCount = kDeckPanelLargeFontPx - kDeckPanelSmallFontPx;

class DeckPanel : public QWidget {
 public:
  // deckIndex 0 (deck A) or 1 (deck B). Makes the waveform window; the panel
  // is laid out by OnInitDialog once it has its size.
  DeckPanel(int deckIndex, QWidget* parent);
  ~DeckPanel() override;  // leaves the deck-panel registry

  // Sets the side, enters the registry and lays the panel out for its
  // current width; from then on the parts follow its size.
  void OnInitDialog();
  // Lays the parts out afresh for the panel's current width (texts keep
  // what they show); from then on they follow its size by anchoring.
  void LayOut();

  // Reads the deck and updates the texts and the waveform.
  void Refresh();

  int deckIndex() const { return deckIndex_; }
  int side() const { return side_; }
  QWidget* WaveformWindow() const;
  const StaticText& textLine(int index) const { return lines_[index]; }            // 0 .. 4
  const StaticText& hotCueLabel(int index) const { return hotCueLabels_[index]; }  // 0 .. 3
  const QFont& smallFont() const { return smallFont_; }
  const QFont& largeFont() const { return largeFont_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void MakeFonts();
  void PlaceTexts();
  void FitPositionLine();

  int deckIndex_;
  char letter_;
  int side_ = 0;
  bool fontsMade_ = false;
  QFont smallFont_;
  QFont largeFont_;
  std::array<QFont, kDeckPanelNarrowerFontCount> narrowerFonts_;  // 19 px down to 14 px
  double positionLineLength_ = 0.0;                               // the length line 1 shows
  VirtualWindowPainter painter_;
  WindowSizer sizer_;
  std::array<StaticText, kDeckTextLineCount> lines_;
  std::array<StaticText, kDeckHotCueLabelCount> hotCueLabels_;
  // Where the texts were laid out and for which panel size; the sizer's
  // arithmetic moves them from there.
  std::array<QRect, kDeckTextLineCount> lineOrigins_;
  std::array<QRect, kDeckHotCueLabelCount> labelOrigins_;
  QSize laidOutSize_;
  bool laidOut_ = false;
  WaveformView* waveform_ = nullptr;
  // What the waveform was last asked to show; none before the first refresh.
  std::optional<WaveformInputs> waveformShown_;
};

}  // namespace ui
