/*
 * Turns a system colour value into a QColor, taking the palette's button colour for negative
 * values.
 */
#include "ui/kit/colors.h"

#include <QApplication>
#include <QPalette>

namespace ui {

QColor BackgroundColor(int colorRef) {
  if (colorRef < 0) return QApplication::palette().color(QPalette::Button);
  return QColor::fromRgba(ArgbFromColorRef(static_cast<uint32_t>(colorRef)));
}

}  // namespace ui
