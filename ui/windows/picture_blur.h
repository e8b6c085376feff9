#pragma once
#include <QImage>

namespace ui::windows {

// A softened copy of an opaque picture (a box blur, horizontally then
// vertically), shown while a thumbnail is held down.
QImage BlurredCopy(const QImage& picture, int radius = 4);

}  // namespace ui::windows
