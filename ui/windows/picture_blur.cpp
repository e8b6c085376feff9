#include "ui/windows/picture_blur.h"

#include <algorithm>
#include <vector>

namespace ui::windows {

namespace {

// One pass along rows (or, transposed, columns) of 0xFFRRGGBB pixels.
void BoxPass(const QRgb* source, QRgb* target, int length, int count, int along, int across, int radius) {
  for (int line = 0; line < count; ++line) {
    for (int i = 0; i < length; ++i) {
      int r = 0, g = 0, b = 0, n = 0;
      for (int j = std::max(0, i - radius); j <= std::min(length - 1, i + radius); ++j) {
        const QRgb pixel = source[line * across + j * along];
        r += qRed(pixel);
        g += qGreen(pixel);
        b += qBlue(pixel);
        ++n;
      }
      target[line * across + i * along] = qRgb(r / n, g / n, b / n);
    }
  }
}

}  // namespace

QImage BlurredCopy(const QImage& picture, int radius) {
  const QImage source = picture.convertToFormat(QImage::Format_RGB32);
  const int width = source.width();
  const int height = source.height();
  if (width == 0 || height == 0 || radius <= 0) return source;
  QImage across(width, height, QImage::Format_RGB32);
  QImage result(width, height, QImage::Format_RGB32);
  // Both images are tightly packed 32-bit rows only when bytesPerLine is
  // width * 4, which holds for Format_RGB32.
  const auto* in = reinterpret_cast<const QRgb*>(source.constBits());
  auto* middle = reinterpret_cast<QRgb*>(across.bits());
  auto* out = reinterpret_cast<QRgb*>(result.bits());
  BoxPass(in, middle, width, height, 1, width, radius);
  BoxPass(middle, out, height, width, width, 1, radius);
  return result;
}

}  // namespace ui::windows
