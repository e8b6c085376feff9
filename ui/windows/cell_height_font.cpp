/*
 * Starts at the full cell height and shrinks one pixel at a time until the measured line fits; 2
 * is the last size tried.
 */
#include "ui/windows/cell_height_font.h"

#include <QFontMetrics>

namespace ui::windows {

QFont FontWithCellHeight(const char* family, int cellHeight, QFont::Weight weight) {
  QFont font(QString::fromUtf8(family));
  font.setWeight(weight);
  font.setStyleHint(QFont::SansSerif);
  for (int pixels = cellHeight; pixels > 1; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).height() <= cellHeight) break;
  }
  return font;
}

}  // namespace ui::windows
