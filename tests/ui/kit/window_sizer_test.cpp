/*
 * Checks the anchor arithmetic on plain rectangles first, then the same rules on real child
 * widgets of a resized parent.
 */
#include "ui/kit/window_sizer.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// The four anchors are the shares of the growth that the left, top, right and bottom edges take.
// Growth here is 537 x 400, so {1, 1, 1, 1} moves (10, 10) to (547, 410) without resizing.
TEST(WindowSizer, MovesEachEdgeByItsAnchor) {
  const QSize from(487, 300);
  const QSize to(1024, 700);
  EXPECT_EQ(WindowSizer::Place(QRect(0, 0, 487, 125), from, to, {0, 0, 1, 0}), QRect(0, 0, 1024, 125));
  EXPECT_EQ(WindowSizer::Place(QRect(0, 125, 487, 175), from, to, {0, 0, 1, 1}), QRect(0, 125, 1024, 575));
  EXPECT_EQ(WindowSizer::Place(QRect(10, 10, 20, 20), from, to, {1, 1, 1, 1}), QRect(547, 410, 20, 20));
  // Shrinking below the start never gives a negative size.
  EXPECT_EQ(WindowSizer::Place(QRect(0, 125, 487, 175), from, QSize(100, 100), {0, 0, 1, 1}).size(),
            QSize(100, 0));
}

TEST(WindowSizer, FollowsTheParent) {
  QWidget parent;
  parent.resize(400, 300);
  QWidget* top = new QWidget(&parent);
  QWidget* rest = new QWidget(&parent);
  top->setGeometry(0, 0, 400, 125);
  rest->setGeometry(0, 125, 400, 175);
  WindowSizer sizer;
  sizer.Init(&parent);
  // The children already have their starting geometry here, and later sizes are worked out from
  // it: 300 more rows make the lower one 175 + 300 = 475 high.
  sizer.Add(top, {0, 0, 1, 0});
  sizer.Add(rest, {0, 0, 1, 1});
  parent.resize(800, 600);
  sizer.OnResize();
  EXPECT_EQ(top->geometry(), QRect(0, 0, 800, 125));
  EXPECT_EQ(rest->geometry(), QRect(0, 125, 800, 475));
  delete rest;  // a child gone meanwhile is skipped
  parent.resize(500, 500);
  sizer.OnResize();
  EXPECT_EQ(top->geometry(), QRect(0, 0, 500, 125));
}

}  // namespace
}  // namespace ui
