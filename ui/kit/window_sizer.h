#pragma once
// Keeps child windows anchored to their parent's client area. Each edge of a
// child moves by its anchor (0 to 1) times the change of the parent's width
// (left, right) or height (top, bottom) since the child was added: anchors
// 0, 0, 1, 0 follow the width and keep the height; 0, 0, 1, 1 follow both.
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace ui {

struct Anchors {
  double left = 0, top = 0, right = 0, bottom = 0;
};

class WindowSizer {
 public:
  // Binds to the parent and takes its current size as the starting size.
  void Init(QWidget* parent);
  // Adds a child at its current geometry.
  void Add(QWidget* child, Anchors anchors);
  // Moves every child after the parent's size changed.
  void OnResize();

  // The rectangle a child gets for a parent of the given size.
  static QRect Place(const QRect& original, QSize originalParent, QSize parent, Anchors anchors);

 private:
  struct Item {
    QPointer<QWidget> child;
    QRect original;
    QSize originalParent;
    Anchors anchors;
  };
  QPointer<QWidget> parent_;
  std::vector<Item> items_;
};

}  // namespace ui
