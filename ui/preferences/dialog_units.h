#pragma once
// The windows of this folder are laid out in dialog units, the base units of
// an 8-point dialog font at 96 DPI, so that their proportions match the
// designed templates: x px = du * 6 / 4, y px = du * 13 / 8.
#include <QRect>

namespace prefs {

constexpr int DuX(int du) { return du * 6 / 4; }
constexpr int DuY(int du) { return du * 13 / 8; }

inline QRect DuRect(int x, int y, int width, int height) {
  return QRect(DuX(x), DuY(y), DuX(width), DuY(height));
}

// Every page template is 259 by 204 dialog units.
constexpr int kPageWidthDu = 259;
constexpr int kPageHeightDu = 204;

}  // namespace prefs
