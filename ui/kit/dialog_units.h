#pragma once
// Dialog units to pixels, with the base units of an 8-point dialog font at
// 96 DPI: x px = du * 6 / 4, y px = du * 13 / 8.
#include <QFont>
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

// The font those units are taken from. A window that places its texts in
// dialog units shows them in it: the desktop's own font is often taller than
// a text box of 8 units (13 px) and would lose the tails of its letters, and
// underscores, at the box's bottom. Arial resolves to Liberation Sans, which
// has the widths the layouts were made for.
inline QFont DialogFont() { return QFont(QStringLiteral("Arial"), 8); }

}  // namespace ui
