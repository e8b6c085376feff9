#pragma once
// A 32-bit ARGB bitmap (pixels 0xAARRGGBB) over QImage::Format_ARGB32, with
// the clipped drawing the windows need. Reading a pixel outside gives 0;
// drawing outside is cut off.
#include <QImage>
#include <cstdint>

namespace ui {

class ArgbBitmap {
 public:
  ArgbBitmap() = default;
  ArgbBitmap(int width, int height);
  explicit ArgbBitmap(QImage image);  // converted to ARGB32 when needed

  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  bool IsEmpty() const { return image_.isNull() || width() == 0 || height() == 0; }
  // New pixels are transparent black; old ones are dropped.
  void Resize(int width, int height);

  uint32_t GetPixel(int x, int y) const;
  void SetPixel(int x, int y, uint32_t argb);
  void Fill(uint32_t argb);
  void FillRect(int x, int y, int width, int height, uint32_t argb);
  // Both end points included.
  void Line(int x1, int y1, int x2, int y2, uint32_t argb);
  // Copies a source rectangle (the whole source when width or height is
  // negative) with its top-left corner at (destX, destY), clipped on both
  // sides.
  void Blit(const ArgbBitmap& source, int destX, int destY, int sourceX = 0, int sourceY = 0, int width = -1,
            int height = -1);

  const QImage& image() const { return image_; }
  QImage& image() { return image_; }

 private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }

  QImage image_;
};

}  // namespace ui
