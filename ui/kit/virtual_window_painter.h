#pragma once
// Paints a window's background the way the windows of this program do: no
// image, only a colour given as a system colour value 0x00BBGGRR (negative:
// the button-face colour), filling the area to repaint.
#include <QRegion>

class QWidget;

namespace ui {

class VirtualWindowPainter {
 public:
  void PaintBegin(QWidget* window, int backgroundColorRef, const QRegion& area);
  void PaintEnd() {}
};

}  // namespace ui
