#pragma once
// The waveform window of a deck panel: at every paint it finds its deck
// through the deck-panel registry, has the deck draw its waveform image and
// frames it with the red play-head in the middle and light corner marks. The
// picture is composed on a canvas the size of the window and then copied to
// the screen in one piece.
#include <QWidget>
#include <cstdint>

#include "ui/kit/argb_bitmap.h"

namespace ui {

constexpr int kWaveformControlId = 1081;
constexpr uint32_t kWaveformPlayHead = 0xFFFF0000u;
constexpr uint32_t kWaveformCornerMark = 0xFFD2D2D2u;

// Composes the picture for the window onto canvas (already the window's
// size): background, the deck's image while the GlobalStateLock is held,
// play-head and corner marks.
void ComposeWaveform(ArgbBitmap& canvas, const QWidget* window);

// The locked part of ComposeWaveform: enters the GlobalStateLock, finds the
// window's deck, draws its image and copies it onto the canvas.
void CopyDeckWaveformLocked(ArgbBitmap& canvas, const QWidget* window);

class WaveformView : public QWidget {
 public:
  explicit WaveformView(QWidget* parent = nullptr);

  const ArgbBitmap& canvas() const { return canvas_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  ArgbBitmap canvas_;
};

}  // namespace ui
