#include "ui/decks/waveform_view.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "ui/decks/deck_panel_registry.h"
#include "ui/decks/deck_waveform.h"

namespace ui {

namespace {

// Copies the image's first columns x rows pixels onto the canvas at the same
// places.
void CopyColumns(const engine::WaveformImage& image, ArgbBitmap& canvas, int columns, int rows) {
  columns = std::min({columns, image.width, canvas.width()});
  rows = std::min({rows, image.height, canvas.height()});
  if (columns <= 0 || rows <= 0) return;
  for (int y = 0; y < rows; ++y) {
    const uint32_t* from = image.pixels.data() + static_cast<size_t>(y) * image.width;
    uint32_t* to = reinterpret_cast<uint32_t*>(canvas.image().scanLine(y));
    std::memcpy(to, from, static_cast<size_t>(columns) * sizeof(uint32_t));
  }
}

void DrawCornerMarks(ArgbBitmap& canvas) {
  const int w = canvas.width();
  const int h = canvas.height();
  const uint32_t c = kWaveformCornerMark;
  canvas.Line(0, 0, 10, 0, c);
  canvas.Line(0, 0, 0, 10, c);
  canvas.Line(w - 11, 0, w - 1, 0, c);
  canvas.Line(w - 1, 0, w - 1, 10, c);
  canvas.Line(0, h - 11, 0, h - 1, c);
  canvas.Line(0, h - 1, 10, h - 1, c);
  canvas.Line(w - 1, h - 11, w - 1, h - 1, c);
  canvas.Line(w - 11, h - 1, w - 1, h - 1, c);
}

}  // namespace

void CopyDeckWaveformLocked(ArgbBitmap& canvas, const QWidget* window) {
  const int w = canvas.width();
  const int h = canvas.height();
  // Held until the image is copied: the media loader or a key action may
  // replace and free the deck at any moment outside this lock.
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  const int deckIndex = DeckIndexOfWaveformWindow(window);
  engine::Deck* deck = deckIndex >= 0 ? engine::DeckAt(deckIndex) : nullptr;
  if (!deck) return;
  const engine::WaveformImage* image = DrawDeckWaveform(*deck, window->width(), window->height());
  // Both halves up to the play-head's mirror; an odd width's last column
  // keeps the background.
  if (image) CopyColumns(*image, canvas, 2 * (w / 2), h);
}

void ComposeWaveform(ArgbBitmap& canvas, const QWidget* window) {
  if (canvas.IsEmpty()) return;
  const int w = canvas.width();
  const int h = canvas.height();
  canvas.Fill(kWaveformBackground);
  CopyDeckWaveformLocked(canvas, window);
  canvas.Line(w / 2, 0, w / 2, h, kWaveformPlayHead);
  DrawCornerMarks(canvas);
}

WaveformView::WaveformView(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(kWaveformControlId));
  // Every pixel is painted from the canvas: no background erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  canvas_.Resize(width(), height());
}

void WaveformView::resizeEvent(QResizeEvent* event) {
  canvas_.Resize(width(), height());
  update();
  QWidget::resizeEvent(event);
}

void WaveformView::paintEvent(QPaintEvent*) {
  if (canvas_.width() != width() || canvas_.height() != height()) canvas_.Resize(width(), height());
  ComposeWaveform(canvas_, this);
  if (canvas_.IsEmpty()) return;
  // Every pixel of the picture is opaque, so its bytes read as RGB32 too, the
  // window's own format: the copy is a plain blit, not a conversion of each
  // pixel spread over Qt's thread pool 30 times a second.
  const QImage& picture = canvas_.image();
  const QImage opaque(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                      QImage::Format_RGB32);
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, opaque);
}

}  // namespace ui
