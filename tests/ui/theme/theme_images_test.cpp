/*
 * Checks how marker pixels in skin images become button margins and slider thumb ranges, and how
 * those images get from an archive into a ThemeImageSet. The first tests paint bitmaps by hand and
 * call the prepare functions directly, so the expected numbers can be counted off the pixels. The
 * later ones encode PNG data, pack it in a zip and run the whole path through ThemeArchive,
 * DecodePng and LoadTransportImages. The last test applies the same path to the theme in the
 * program's folder.
 */
#include "ui/theme/theme_images.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "png_builder.h"
#include "tests/support/temp_dir.h"
#include "ui/theme/png_decode.h"
#include "ui/theme/theme_archive.h"
#include "zip_builder.h"

namespace ui {
namespace {

constexpr uint32_t M = kMarkerMagenta;
constexpr uint32_t G = 0xFF808080u;

ArgbBitmap Filled(int w, int h, uint32_t color) {
  ArgbBitmap bitmap(w, h);
  bitmap.Fill(color);
  return bitmap;
}

TEST(PrepareButtonSkin, ReadsMarginsFromTheMarkerRuns) {
  ArgbBitmap image = Filled(30, 10, G);
  // The top row has three marker pixels from the left corner and the bottom row two from the right
  // corner. The corner itself does not count, which gives a left margin of 2 and a right margin of
  // 1. The columns next to the corners are grey, so top and bottom stay 0.
  for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 0}, {29, 9}, {28, 9}}) image.SetPixel(x, y, M);
  ButtonSkin skin;
  skin.image = &image;
  PrepareButtonSkin(skin);
  EXPECT_EQ(skin.marginFlags, 2);
  EXPECT_EQ(skin.imageMargins[0], 2);
  EXPECT_EQ(skin.imageMargins[1], 0);
  EXPECT_EQ(skin.imageMargins[2], 1);
  EXPECT_EQ(skin.imageMargins[3], 0);

  // Top and bottom runs along the outer columns.
  ArgbBitmap tall = Filled(30, 12, G);
  // Rows 0 to 3 are marked on the left and rows 9 to 11 on the right; less the corner pixel, that
  // is a top margin of 3 and a bottom margin of 2.
  for (int y = 0; y < 4; ++y) tall.SetPixel(0, y, M);
  for (int y = 9; y < 12; ++y) tall.SetPixel(29, y, M);
  ButtonSkin tallSkin;
  tallSkin.image = &tall;
  PrepareButtonSkin(tallSkin);
  EXPECT_EQ(tallSkin.marginFlags, 2);
  EXPECT_EQ(tallSkin.imageMargins[1], 3);
  EXPECT_EQ(tallSkin.imageMargins[3], 2);
}

TEST(PrepareButtonSkin, NeedsBothMagentaCorners) {
  ArgbBitmap image = Filled(30, 10, M);
  image.SetPixel(29, 9, G);
  ButtonSkin skin;
  skin.image = &image;
  // Both values are set beforehand to show what a missing corner changes: the flags are cleared,
  // the margins are left alone.
  skin.imageMargins[0] = 7;
  skin.marginFlags = 3;
  PrepareButtonSkin(skin);
  EXPECT_EQ(skin.marginFlags, 0);
  EXPECT_EQ(skin.imageMargins[0], 7) << "stored margins stay as they were";

  // Each run is a single corner pixel here, so its length less the corner is 0 on all four sides.
  ArgbBitmap cornersOnly = Filled(30, 10, G);
  cornersOnly.SetPixel(0, 0, M);
  cornersOnly.SetPixel(29, 9, M);
  skin.image = &cornersOnly;
  PrepareButtonSkin(skin);
  EXPECT_EQ(skin.marginFlags, 0) << "all margins 0 store nothing";

  ButtonSkin empty;
  PrepareButtonSkin(empty);  // no image: nothing happens
  EXPECT_EQ(empty.marginFlags, 0);

  // One pixel is both corners at once, and there is no room for a run beyond it.
  ArgbBitmap tiny = Filled(1, 1, M);
  ButtonSkin tinySkin;
  tinySkin.image = &tiny;
  PrepareButtonSkin(tinySkin);
  EXPECT_EQ(tinySkin.marginFlags, 0);
}

TEST(PrepareSliderSkin, FindsTheThumbBetweenTheMarkers) {
  ArgbBitmap thumb = Filled(20, 8, G);
  // The markers sit in the bottom row. Columns 0 to 2 and 17 to 19 are taken, so the thumb covers
  // 3 to 16, both ends included.
  for (int x : {0, 1, 2, 17, 18, 19}) thumb.SetPixel(x, 7, M);
  SliderSkin skin;
  skin.thumbImages[0] = &thumb;
  PrepareSliderSkin(skin);
  EXPECT_EQ(skin.thumbStart[0], 3);
  EXPECT_EQ(skin.thumbEnd[0], 16);

  ArgbBitmap plain = Filled(20, 8, G);
  SliderSkin plainSkin;
  // Without markers the range is the full extent of the axis: 0 to 19 across the width and 0 to 7
  // down the height.
  plainSkin.thumbImages[0] = &plain;
  plainSkin.thumbImages[1] = &plain;
  PrepareSliderSkin(plainSkin);
  EXPECT_EQ(plainSkin.thumbStart[0], 0);
  EXPECT_EQ(plainSkin.thumbEnd[0], 19);
  EXPECT_EQ(plainSkin.thumbStart[1], 0);
  EXPECT_EQ(plainSkin.thumbEnd[1], 7);

  ArgbBitmap allMagenta = Filled(6, 10, M);
  SliderSkin vertical;
  vertical.thumbImages[1] = &allMagenta;
  PrepareSliderSkin(vertical);
  EXPECT_EQ(vertical.thumbStart[1], 6) << "the first scan stops four pixels short of the end";
  // With a height of 10 the first scan stops at 10 - 4 = 6, and the end lands at 7, so even an
  // image made of markers alone keeps a range that is not reversed.
  EXPECT_EQ(vertical.thumbEnd[1], 7);
}

TEST(DecodePng, ChecksTheSignatureAndKeepsArgbOrder) {
  const std::string png = testui::EncodePng(2, 1, {0x80112233u, M});
  auto bitmap = DecodePng(png.data(), png.size());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width(), 2);
  EXPECT_EQ(bitmap->GetPixel(0, 0), 0x80112233u);
  EXPECT_EQ(bitmap->GetPixel(1, 0), M);

  EXPECT_EQ(DecodePng(nullptr, 0), nullptr);
  // Seven bytes are one short of the PNG signature.
  EXPECT_EQ(DecodePng(png.data(), 7), nullptr);
  const std::string notPng = "GIF89a and more bytes";
  EXPECT_EQ(DecodePng(notPng.data(), notPng.size()), nullptr);
  // The genuine signature is kept, so the data passes that check and has to be refused by the
  // decoder itself.
  std::string broken = png.substr(0, 8) + std::string(40, '\x7f');
  EXPECT_EQ(DecodePng(broken.data(), broken.size()), nullptr);
  // The closing chunk of a PNG takes 12 bytes, so cutting 20 also damages the chunk before it.
  std::string cut = png.substr(0, png.size() - 20);
  EXPECT_EQ(DecodePng(cut.data(), cut.size()), nullptr);
}

TEST(LoadTransportImages, DecodesWhatTheArchiveHolds) {
  std::vector<uint32_t> thumbPixels(20 * 4, G);
  for (int x : {0, 1, 18, 19}) thumbPixels[3 * 20 + x] = M;
  std::vector<uint32_t> buttonPixels(30 * 10, G);
  // Indexes 0 to 2 begin the top row; 298 and 299 end the bottom row of the 30 by 10 image.
  for (int i : {0, 1, 2, 299, 298}) buttonPixels[i] = M;
  std::vector<testui::ZipEntry> entries = {
      {.name = "gen_thumb_horz.png", .data = testui::EncodePng(20, 4, thumbPixels)},
      {.name = "play.png", .data = testui::EncodePng(30, 10, buttonPixels)},
      {.name = "stop.png", .data = "not a png"},
      {.name = "pause.png", .data = ""},
      {.name = "skin/next.png", .data = testui::EncodePng(30, 10, buttonPixels)},
  };
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("t.zip"), testui::BuildZip(entries)));
  ThemeArchive archive;
  ASSERT_TRUE(archive.Load(dir.File("t.zip")));

  ThemeImageSet set;
  LoadTransportImages(archive, set);
  ASSERT_NE(set.images[0], nullptr);
  // One thumb image serves both axes of every slider, and the set keeps ownership: the skins hold
  // plain pointers into set.images.
  for (const SliderSkin& slider : set.sliders) {
    EXPECT_EQ(slider.thumbImages[0], set.images[0].get());
    EXPECT_EQ(slider.thumbImages[1], set.images[0].get());
    EXPECT_EQ(slider.thumbStart[0], 2);
    EXPECT_EQ(slider.thumbEnd[0], 17);
  }
  // These are indexes into set.images. Image 0 is the slider thumb, so the button for image i is
  // buttons[i - 1].
  const int play = 9, stop = 11, pause = 5, next = 8;
  ASSERT_NE(set.images[play], nullptr);
  EXPECT_EQ(set.buttons[play - 1].image, set.images[play].get());
  EXPECT_EQ(set.buttons[play - 1].marginFlags, 2);
  EXPECT_EQ(set.buttons[play - 1].imageMargins[0], 2);
  EXPECT_EQ(set.images[stop], nullptr) << "an entry that is not a PNG";
  EXPECT_EQ(set.buttons[stop - 1].image, nullptr);
  EXPECT_EQ(set.images[pause], nullptr) << "an empty entry";
  EXPECT_EQ(set.images[next], nullptr) << "only the bare name counts";
  EXPECT_EQ(set.buttons[next - 1].image, nullptr);

  FreeTransportImages(set);
  for (const auto& image : set.images) EXPECT_EQ(image, nullptr);
}

// The theme built with the program follows the marker rules.
TEST(ShippedTheme, HoldsTheTwelveImagesWithMarkers) {
  // The test fails, rather than being skipped, when this variable is not set.
  const char* programDir = std::getenv("BRANSOMELLE_PROGRAM_DIR");
  ASSERT_NE(programDir, nullptr);
  ThemeArchive archive;
  ASSERT_TRUE(archive.Load(ThemeArchivePath(std::string(programDir) + "/")));
  ThemeImageSet set;
  LoadTransportImages(archive, set);
  for (int i = 0; i < kThemeImageCount; ++i) EXPECT_NE(set.images[i], nullptr) << kThemeImageNames[i];
  for (int i = 0; i < kThemeButtonCount; ++i) {
    EXPECT_EQ(set.buttons[i].marginFlags, 2) << kThemeImageNames[i + 1];
    EXPECT_EQ(set.images[i + 1]->width() % 3, 0) << "three frames of equal width";
  }
  // A start above 0 and an end before the last column mean that markers were found on both sides
  // of the thumb.
  EXPECT_GT(set.sliders[0].thumbStart[0], 0);
  EXPECT_LT(set.sliders[0].thumbEnd[0], set.images[0]->width() - 1);
}

}  // namespace
}  // namespace ui
