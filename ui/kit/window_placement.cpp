/*
 * Keeps a wanted rectangle when enough of it shows on a single screen, and otherwise clamps it
 * into the available area of the screen with the smallest squared gap.
 */
#include "ui/kit/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <limits>

namespace ui {
namespace {

// Enough of a window to see it and grab it.
constexpr int kMinVisiblePx = 32;

// An axis on which the rectangles overlap adds 0. QRect's right() is left + width - 1, so screens
// side by side are 1 apart.
long long DistanceSquared(const QRect& a, const QRect& b) {
  auto gap = [](int lowA, int highA, int lowB, int highB) -> long long {
    if (highA < lowB) return lowB - highA;
    if (highB < lowA) return lowA - highB;
    return 0;
  };
  const long long dx = gap(a.left(), a.right(), b.left(), b.right());
  const long long dy = gap(a.top(), a.bottom(), b.top(), b.bottom());
  return dx * dx + dy * dy;
}

int ClampStart(int start, int length, int areaStart, int areaLength) {
  // A window too long for the area starts at its near edge; std::clamp would otherwise get an
  // upper bound below its lower one. In an area of 1920 from 0, a length of 800 wanted at 2500
  // goes to 1120.
  if (length >= areaLength) return areaStart;
  return std::clamp(start, areaStart, areaStart + areaLength - length);
}

}  // namespace

QRect PlaceOnScreens(const QRect& wanted, const QList<QRect>& screens, const QList<QRect>& availableAreas) {
  if (screens.isEmpty()) return wanted;
  // A window under 32 px must show whole, and the floor of 1 keeps an empty rectangle from
  // counting as visible.
  const int needWidth = std::min(kMinVisiblePx, std::max(1, wanted.width()));
  const int needHeight = std::min(kMinVisiblePx, std::max(1, wanted.height()));
  for (const QRect& screen : screens) {
    const QRect shown = screen.intersected(wanted);
    if (shown.width() >= needWidth && shown.height() >= needHeight) return wanted;
  }
  qsizetype nearest = 0;
  long long best = std::numeric_limits<long long>::max();
  for (qsizetype i = 0; i < screens.size(); ++i) {
    const long long distance = DistanceSquared(wanted, screens[i]);
    // On a tie the screen listed first wins.
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  const QRect area = nearest < availableAreas.size() ? availableAreas[nearest] : screens[nearest];
  QRect placed = wanted;
  placed.moveLeft(ClampStart(wanted.left(), wanted.width(), area.left(), area.width()));
  placed.moveTop(ClampStart(wanted.top(), wanted.height(), area.top(), area.height()));
  return placed;
}

QRect PlaceOnCurrentScreens(const QRect& wanted) {
  QList<QRect> screens, areas;
  for (QScreen* screen : QGuiApplication::screens()) {
    screens.append(screen->geometry());
    areas.append(screen->availableGeometry());
  }
  return PlaceOnScreens(wanted, screens, areas);
}

}  // namespace ui
