#pragma once
// Dialog units to pixels, with the base units of an 8-point dialog font at
// 96 DPI: x px = du * 6 / 4, y px = du * 13 / 8.
#include <QRect>
#include <QSize>

namespace ui {

constexpr int DialogUnitsToPixelsX(int du) { return du * 6 / 4; }
constexpr int DialogUnitsToPixelsY(int du) { return du * 13 / 8; }

inline QSize DialogUnitsToPixels(QSize du) {
  return QSize(DialogUnitsToPixelsX(du.width()), DialogUnitsToPixelsY(du.height()));
}

inline QRect DialogUnitsToPixels(QRect du) {
  return QRect(DialogUnitsToPixelsX(du.x()), DialogUnitsToPixelsY(du.y()), DialogUnitsToPixelsX(du.width()),
               DialogUnitsToPixelsY(du.height()));
}

}  // namespace ui
