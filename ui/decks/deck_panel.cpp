#include "ui/decks/deck_panel.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <mutex>
#include <string_view>

#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "ui/decks/deck_panel_registry.h"
#include "ui/decks/deck_snapshot.h"
#include "ui/decks/deck_texts.h"
#include "ui/decks/waveform_view.h"

namespace ui {

namespace {

QFont ArialFont(int pixelSize) {
  // Arial resolves to Liberation Sans, which has the same metrics.
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace

DeckPanel::DeckPanel(int deckIndex, QWidget* parent)
    : QWidget(parent), deckIndex_(deckIndex), letter_(deckIndex == engine::kDeckA ? 'A' : 'B') {
  setObjectName(deckIndex == engine::kDeckA ? QStringLiteral("deck_panel_a")
                                            : QStringLiteral("deck_panel_b"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  waveform_ = new WaveformView(this);
}

DeckPanel::~DeckPanel() {
  if (DeckAPanel == this) DeckAPanel = nullptr;
  if (DeckBPanel == this) DeckBPanel = nullptr;
}

QWidget* DeckPanel::WaveformWindow() const { return waveform_; }

void DeckPanel::MakeFonts() {
  if (fontsMade_) return;
  smallFont_ = ArialFont(kDeckPanelSmallFontPx);
  largeFont_ = ArialFont(kDeckPanelLargeFontPx);
  for (int i = 0; i < kDeckPanelNarrowerFontCount; ++i)
    narrowerFonts_[i] = ArialFont(kDeckPanelLargeFontPx - 1 - i);
  fontsMade_ = true;
}

void DeckPanel::FitPositionLine() {
  // A length of ten minutes or more does not fit the column in the large
  // font, and a DJ must read it whole. The line's width at the end of the
  // track is fitted as well (the digits are all one width), so the size does
  // not step down in the middle of a track when the position gains a digit.
  StaticText& line = lines_[0];
  const QString shown = QString::fromStdString(line.text());
  const QString atEnd =
      QString::fromStdString(FormatPositionLine(letter_, positionLineLength_, positionLineLength_));
  const auto fits = [&](const QFont& font) {
    const QFontMetrics metrics(font);
    return std::max(metrics.horizontalAdvance(shown), metrics.horizontalAdvance(atEnd)) <=
           line.rect().width();
  };
  if (fits(largeFont_)) {
    line.SetFont(&largeFont_);
    return;
  }
  const auto fitting = std::find_if(narrowerFonts_.begin(), narrowerFonts_.end(), fits);
  // Narrower still than the small font would be hard to read: clipped there.
  line.SetFont(fitting != narrowerFonts_.end() ? &*fitting : &narrowerFonts_.back());
}

void DeckPanel::OnInitDialog() {
  if (deckIndex_ == engine::kDeckA) {
    side_ = kDeckSideA;
    DeckAPanel = this;
  } else {
    side_ = kDeckSideB;
    DeckBPanel = this;
  }
  MakeFonts();
  for (int k = 0; k < kDeckTextLineCount; ++k)
    lines_[k].Init(this, QRect(), k == 0 ? &largeFont_ : &smallFont_, kDeckPanelTextColor);
  for (StaticText& label : hotCueLabels_) label.Init(this, QRect(), &smallFont_, kDeckPanelTextColor);
  LayOut();
  show();
}

void DeckPanel::LayOut() {
  const DeckPanelLayout layout = LayOutDeckPanel(side_, width());
  waveform_->setGeometry(layout.waveform);
  for (int k = 0; k < kDeckTextLineCount; ++k) {
    lines_[k].SetRect(layout.lines[k]);
    lineOrigins_[k] = layout.lines[k];
  }
  for (int i = 0; i < kDeckHotCueLabelCount; ++i) {
    hotCueLabels_[i].SetRect(layout.hotCueLabels[i]);
    labelOrigins_[i] = layout.hotCueLabels[i];
  }
  laidOutSize_ = size();
  laidOut_ = true;
  FitPositionLine();
  sizer_.Init(this);
  sizer_.Add(waveform_, kDeckPanelWaveformAnchors);
  update();
}

void DeckPanel::PlaceTexts() {
  if (!laidOut_) return;
  const Anchors textAnchors = DeckPanelTextAnchors(side_);
  for (int k = 0; k < kDeckTextLineCount; ++k)
    lines_[k].SetRect(WindowSizer::Place(lineOrigins_[k], laidOutSize_, size(), textAnchors));
  for (int i = 0; i < kDeckHotCueLabelCount; ++i)
    hotCueLabels_[i].SetRect(
        WindowSizer::Place(labelOrigins_[i], laidOutSize_, size(), kDeckPanelHotCueAnchors));
  FitPositionLine();
}

void DeckPanel::Refresh() {
  DeckSnapshot values;
  WaveformInputs waveform;
  {
    // Only copies and the two text comparisons happen under the lock; the
    // deck may be replaced and freed as soon as it is released.
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    const engine::Deck* deck = engine::DeckAt(deckIndex_);
    values = CopyDeckValues(deck);
    waveform = WaveformInputsOf(deck);
    lines_[1].SetText(deck ? std::string_view(deck->title) : std::string_view());
    lines_[2].SetText(deck ? std::string_view(deck->artist) : std::string_view());
  }
  // The digits are all one width, so while the length stays and the line
  // keeps its number of characters the fitted font still fits: a playing
  // deck's line changes at every refresh, and measuring it costs a shaping of
  // the text in up to seven fonts.
  const size_t shownSize = lines_[0].text().size();
  const bool lengthChanged = positionLineLength_ != values.length;
  positionLineLength_ = values.length;
  if (lines_[0].SetText(FormatPositionLine(letter_, values.position, values.length)) &&
      (lengthChanged || lines_[0].text().size() != shownSize))
    FitPositionLine();
  lines_[3].SetText(FormatFaderLine(values.faderDb));
  lines_[4].SetText(FormatCuePointLine(values.cuePoint));
  // The labels are filled from the left without gaps, so a cleared hot cue
  // moves the later ones along. Each label is given its final text at once:
  // one that keeps its text is not redrawn.
  for (int i = 0; i < kDeckHotCueLabelCount; ++i)
    hotCueLabels_[i].SetText(i < values.hotCueCount
                                 ? FormatHotCueLabel(values.hotCueNumbers[i], values.hotCueSeconds[i])
                                 : std::string());
  if (waveformShown_ != waveform) {
    waveformShown_ = waveform;
    waveform_->update();
  }
}

void DeckPanel::paintEvent(QPaintEvent* event) {
  painter_.PaintBegin(this, kDeckPanelBackgroundColorRef, event->region());
  QPainter painter(this);
  for (const StaticText& line : lines_)
    if (event->region().intersects(line.rect())) line.Paint(painter);
  for (const StaticText& label : hotCueLabels_)
    if (event->region().intersects(label.rect())) label.Paint(painter);
  painter_.PaintEnd();
}

void DeckPanel::resizeEvent(QResizeEvent* event) {
  sizer_.OnResize();
  PlaceTexts();
  QWidget::resizeEvent(event);
}

}  // namespace ui
