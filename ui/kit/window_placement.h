#pragma once
// Restored window positions are checked against the screens there are now:
// a window that would lie off every screen (a monitor removed since, a
// changed arrangement) is moved onto the nearest one. Positions left of or
// above the primary screen are ordinary positions on other screens.
#include <QList>
#include <QRect>

class QWidget;

namespace ui {

// The rectangle to use for a window wanted at `wanted`, given the screens'
// geometries and their available areas (same order). A rectangle showing at
// least a grabbable part on some screen is kept; otherwise it is moved into
// the available area of the screen nearest to it.
QRect PlaceOnScreens(const QRect& wanted, const QList<QRect>& screens, const QList<QRect>& availableAreas);

// The same against the screens of the running application.
QRect PlaceOnCurrentScreens(const QRect& wanted);

}  // namespace ui
