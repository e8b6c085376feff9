/*
 * Fills the region's rectangles with one colour; Qt expects this to run inside the window's paint
 * event.
 */
#include "ui/kit/virtual_window_painter.h"

#include <QPainter>
#include <QWidget>

#include "ui/kit/colors.h"

namespace ui {

void VirtualWindowPainter::PaintBegin(QWidget* window, int backgroundColorRef, const QRegion& area) {
  QPainter painter(window);
  const QColor color = BackgroundColor(backgroundColorRef);
  for (const QRect& rect : area) painter.fillRect(rect, color);
}

}  // namespace ui
