/*
 * Draws into small bitmaps and reads single pixels back, pinning where clipping starts and which
 * source pixel a blit puts where. The last test carries one colour through the ColorRef, RGB, ARGB
 * and QColor notations, with three different channel bytes so that a swapped order shows.
 */
#include "ui/kit/argb_bitmap.h"

#include <gtest/gtest.h>

#include <QColor>

#include "ui/kit/colors.h"

namespace ui {
namespace {

TEST(ArgbBitmap, ReadsZeroOutsideAndClipsDrawing) {
  ArgbBitmap bitmap(4, 3);
  EXPECT_EQ(bitmap.GetPixel(0, 0), 0u);
  bitmap.SetPixel(3, 2, 0xFF112233u);
  EXPECT_EQ(bitmap.GetPixel(3, 2), 0xFF112233u);
  EXPECT_EQ(bitmap.image().pixel(3, 2), 0xFF112233u) << "pixels are 0xAARRGGBB in the QImage too";
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}}) {
    bitmap.SetPixel(x, y, 0xFFFFFFFFu);  // ignored
    EXPECT_EQ(bitmap.GetPixel(x, y), 0u);
  }
  // Four pixels from -2 cover -2 to 1 on both axes, so (1, 1) is the last one filled and (2, 1)
  // stays zero.
  bitmap.FillRect(-2, -2, 4, 4, 0xFF00FF00u);
  EXPECT_EQ(bitmap.GetPixel(1, 1), 0xFF00FF00u);
  EXPECT_EQ(bitmap.GetPixel(2, 1), 0u);
  // Both ends lie outside the four columns; the part between them must still be drawn, over the
  // green left at (0, 1) and (1, 1).
  bitmap.Line(-5, 1, 10, 1, 0xFFFF0000u);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(bitmap.GetPixel(x, 1), 0xFFFF0000u);
  EXPECT_EQ(ArgbBitmap().GetPixel(0, 0), 0u);
}

TEST(ArgbBitmap, BlitsClippedOnBothSides) {
  ArgbBitmap source(3, 3);
  // The low byte is y * 3 + x + 1, so a value names its source pixel: 2 is (1, 0) and 6 is (2, 1).
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) source.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(y * 3 + x + 1));
  ArgbBitmap target(4, 4);
  target.Blit(source, -1, 2);  // source column 0 and row 2 fall off
  EXPECT_EQ(target.GetPixel(0, 2), 0xFF000002u);
  EXPECT_EQ(target.GetPixel(1, 3), 0xFF000006u);
  EXPECT_EQ(target.GetPixel(2, 2), 0u);
  ArgbBitmap part(4, 4);
  // Source (1, 1), value 5, lands on (3, 3). The 5 x 5 size overruns both the source and the
  // target, and only this one pixel is left after clipping.
  part.Blit(source, 3, 3, 1, 1, 5, 5);
  EXPECT_EQ(part.GetPixel(3, 3), 0xFF000005u);
  part.Blit(source, 10, 10);  // entirely outside: nothing
}

TEST(Colors, ConvertBetweenTheNotations) {
  EXPECT_EQ(ArgbFromColorRef(0x00332211u), 0xFF112233u);
  EXPECT_EQ(ColorRefFromRgb(0x112233u), 0x00332211u);
  EXPECT_EQ(QColorFromColorRef(0x00332211u), QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(ColorRefFromQColor(QColor(0x11, 0x22, 0x33)), 0x00332211u);
  EXPECT_EQ(BackgroundColor(0x333333).rgba(), 0xFF333333u);
}

}  // namespace
}  // namespace ui
