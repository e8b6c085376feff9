/*
 * Reads and writes pixels directly in the scan lines of a QImage. Those pointers carry no bounds
 * checks, so each drawing method clips its coordinates first. Treating a pixel as one uint32_t
 * relies on the image being Format_ARGB32, which the constructors and Resize see to; code that
 * changes the image through image() has to keep that format.
 */
#include "ui/kit/argb_bitmap.h"

#include <algorithm>
#include <cstdlib>

namespace ui {

ArgbBitmap::ArgbBitmap(int width, int height) { Resize(width, height); }

ArgbBitmap::ArgbBitmap(QImage image) {
  image_ = image.format() == QImage::Format_ARGB32 ? std::move(image)
                                                   : image.convertToFormat(QImage::Format_ARGB32);
}

void ArgbBitmap::Resize(int width, int height) {
  // A size of zero or less leaves a null image, for which IsEmpty is true and drawing does
  // nothing.
  if (width <= 0 || height <= 0) {
    image_ = QImage();
    return;
  }
  image_ = QImage(width, height, QImage::Format_ARGB32);
  // QImage does not initialise the pixels of a new image.
  image_.fill(0);
}

uint32_t ArgbBitmap::GetPixel(int x, int y) const {
  if (!Inside(x, y)) return 0;
  // constScanLine, unlike scanLine, does not make a private copy of shared pixel data.
  return reinterpret_cast<const uint32_t*>(image_.constScanLine(y))[x];
}

void ArgbBitmap::SetPixel(int x, int y, uint32_t argb) {
  if (!Inside(x, y)) return;
  reinterpret_cast<uint32_t*>(image_.scanLine(y))[x] = argb;
}

void ArgbBitmap::Fill(uint32_t argb) {
  if (!IsEmpty()) image_.fill(argb);
}

void ArgbBitmap::FillRect(int x, int y, int width, int height, uint32_t argb) {
  // The right and bottom edges come from the unclipped x and y, so a width of 10 at x = -3 fills
  // columns 0 to 6.
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + width, this->width());
  const int bottom = std::min(y + height, this->height());
  for (int row = top; row < bottom; ++row) {
    uint32_t* line = reinterpret_cast<uint32_t*>(image_.scanLine(row));
    // For a rectangle wholly to the left, right is below left; the max turns that into an empty
    // range.
    std::fill(line + left, line + std::max(left, right), argb);
  }
}

void ArgbBitmap::Line(int x1, int y1, int x2, int y2, uint32_t argb) {
  int dx = std::abs(x2 - x1);
  int dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  // Bresenham's algorithm, with dy kept negative so that one error term serves every direction.
  // From (0,0) to (3,1) the error starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1) and
  // (3,1).
  int error = dx + dy;
  for (;;) {
    SetPixel(x1, y1, argb);
    if (x1 == x2 && y1 == y2) break;
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x1 += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y1 += stepY;
    }
  }
}

void ArgbBitmap::Blit(const ArgbBitmap& source, int destX, int destY, int sourceX, int sourceY, int width,
                      int height) {
  // One negative size replaces both with what remains of the source from (sourceX, sourceY).
  if (width < 0 || height < 0) {
    width = source.width() - sourceX;
    height = source.height() - sourceY;
  }
  // Clip against the source, then against this bitmap.
  if (sourceX < 0) {
    // Whatever is cut off one side shifts the other: destX 5, sourceX -2 and width 10 become 7, 0
    // and 8.
    destX -= sourceX;
    width += sourceX;
    sourceX = 0;
  }
  if (sourceY < 0) {
    destY -= sourceY;
    height += sourceY;
    sourceY = 0;
  }
  width = std::min(width, source.width() - sourceX);
  height = std::min(height, source.height() - sourceY);
  if (destX < 0) {
    // sourceX grows by as much as width shrinks, so the source limit applied above still holds.
    sourceX -= destX;
    width += destX;
    destX = 0;
  }
  if (destY < 0) {
    sourceY -= destY;
    height += destY;
    destY = 0;
  }
  width = std::min(width, this->width() - destX);
  height = std::min(height, this->height() - destY);
  if (width <= 0 || height <= 0) return;
  for (int row = 0; row < height; ++row) {
    const uint32_t* from =
        reinterpret_cast<const uint32_t*>(source.image_.constScanLine(sourceY + row)) + sourceX;
    uint32_t* to = reinterpret_cast<uint32_t*>(image_.scanLine(destY + row)) + destX;
    std::copy(from, from + width, to);
  }
}

}  // namespace ui
