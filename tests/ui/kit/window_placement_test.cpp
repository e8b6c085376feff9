/*
 * Gives PlaceOnScreens saved window rectangles on a two-screen desktop and compares where each one
 * ends up.
 */
#include "ui/kit/window_placement.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(PlaceOnScreens, KeepsVisibleWindowsAndBringsBackLostOnes) {
  // A primary screen and one to its left.
  const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 1024)};
  // Entry i is the usable part of screen i, so both lists keep the same order. The primary screen
  // loses its top 30 rows.
  const QList<QRect> areas = {QRect(0, 30, 1920, 1050), QRect(-1280, 0, 1280, 1024)};
  struct Case {
    const char* label;
    QRect wanted;
    QRect expected;
  } cases[] = {
      {"on the primary screen", QRect(50, 50, 1024, 768), QRect(50, 50, 1024, 768)},
      {"on the screen to the left", QRect(-1000, 100, 800, 600), QRect(-1000, 100, 800, 600)},
      {"mostly off but grabbable", QRect(1880, 1040, 800, 600), QRect(1880, 1040, 800, 600)},
      {"far right of everything", QRect(5000, 100, 800, 600), QRect(1120, 100, 800, 600)},
      {"below everything", QRect(100, 3000, 800, 600), QRect(100, 480, 800, 600)},
      {"far left, nearest the left screen", QRect(-4000, 200, 400, 300), QRect(-1280, 200, 400, 300)},
      {"larger than the screen", QRect(9000, 9000, 3000, 2000), QRect(0, 30, 3000, 2000)},
  };
  // Lost windows move just far enough to fit the area: 1920 - 800 gives x 1120, and 1080 - 600
  // gives y 480. One too large for it goes to the area's top left corner, (0, 30), and keeps its
  // size.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(PlaceOnScreens(c.wanted, screens, areas), c.expected);
  }
  // With no screens to judge by, the rectangle comes back unchanged.
  EXPECT_EQ(PlaceOnScreens(QRect(9000, 0, 10, 10), {}, {}), QRect(9000, 0, 10, 10));
}

}  // namespace
}  // namespace ui
