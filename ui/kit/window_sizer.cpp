/*
 * Computes each child's place from the geometry and parent size stored by Add, not from where it
 * stands now, so rounding does not build up over many resizes. Init must come first, as Add does
 * nothing without a parent.
 */
#include "ui/kit/window_sizer.h"

#include <cmath>

namespace ui {

void WindowSizer::Init(QWidget* parent) {
  parent_ = parent;
  items_.clear();
}

void WindowSizer::Add(QWidget* child, Anchors anchors) {
  if (!parent_ || !child) return;
  items_.push_back(Item{child, child->geometry(), parent_->size(), anchors});
}

QRect WindowSizer::Place(const QRect& original, QSize originalParent, QSize parent, Anchors anchors) {
  const int dw = parent.width() - originalParent.width();
  const int dh = parent.height() - originalParent.height();
  auto shift = [](double anchor, int delta) { return static_cast<int>(std::lround(anchor * delta)); };
  const int left = original.left() + shift(anchors.left, dw);
  const int top = original.top() + shift(anchors.top, dh);
  // For a parent widened from 400 to 500, an anchor of 0.5 moves a right edge from 200 to 250.
  const int right = original.left() + original.width() + shift(anchors.right, dw);
  const int bottom = original.top() + original.height() + shift(anchors.bottom, dh);
  return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void WindowSizer::OnResize() {
  if (!parent_) return;
  for (const Item& item : items_) {
    if (!item.child) continue;
    item.child->setGeometry(Place(item.original, item.originalParent, parent_->size(), item.anchors));
  }
}

}  // namespace ui
