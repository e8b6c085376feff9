/*
 * Decodes the named PNG entries of a theme source and turns the magenta markers on their edges
 * into skin records. LoadTransportImages makes image 0 the thumb of both sliders and image i the
 * face of button i - 1, then has the skin prepared. The set owns the bitmaps; the skins hold plain
 * pointers to them.
 */
#include "ui/theme/theme_images.h"

#include "ui/theme/png_decode.h"
#include "ui/theme/theme_archive.h"

namespace ui {

const char* const kThemeImageNames[kThemeImageCount] = {
    "gen_thumb_horz.png", "repeat.png",   "repeat_on.png", "shuffle.png", "shuffle_on.png", "pause.png",
    "pause_on.png",       "previous.png", "next.png",      "play.png",    "play_on.png",    "stop.png",
};

ThemeImageSet& TransportImages() {
  static ThemeImageSet set;
  return set;
}

namespace {

bool IsMarker(const ArgbBitmap& image, int x, int y) { return image.GetPixel(x, y) == kMarkerMagenta; }

// Margins of one image; false when its corners carry no markers or every
// margin is 0.
bool ReadMargins(const ArgbBitmap& image, int16_t margins[4]) {
  const int w = image.width();
  const int h = image.height();
  if (!IsMarker(image, 0, 0) || !IsMarker(image, w - 1, h - 1)) return false;
  // Scans the top row within the first of the three frames. With w = 90 and markers at x = 0 to 5,
  // x stops at 6 and left is 5, the corner not counted.
  int x = 1;
  while (x < w / 3 && IsMarker(image, x, 0)) ++x;
  const int left = x - 1;
  int y = 1;
  while (y < h && IsMarker(image, 0, y)) ++y;
  const int top = y - 1;
  // The bottom row gives the right margin, within the last frame: w = 90 and markers at 85 to 89
  // stop x at 84, so right is 90 - 84 - 2 = 4.
  x = w - 2;
  while (x >= 2 * w / 3 && IsMarker(image, x, h - 1)) --x;
  const int right = w - x - 2;
  y = h - 2;
  while (y >= top && IsMarker(image, w - 1, y)) --y;
  const int bottom = h - y - 2;
  if (left == 0 && top == 0 && right == 0 && bottom == 0) return false;
  margins[0] = static_cast<int16_t>(left);
  margins[1] = static_cast<int16_t>(top);
  margins[2] = static_cast<int16_t>(right);
  margins[3] = static_cast<int16_t>(bottom);
  return true;
}

}  // namespace

void PrepareButtonSkin(ButtonSkin& skin) {
  if (!skin.image) return;
  // ReadMargins leaves the array untouched when it returns false, so margins count only while
  // their bit is set.
  skin.marginFlags = 0;
  if (skin.overlayImage && ReadMargins(*skin.overlayImage, skin.overlayMargins)) skin.marginFlags |= 1;
  if (ReadMargins(*skin.image, skin.imageMargins)) skin.marginFlags |= 2;
}

void PrepareSliderSkin(SliderSkin& skin) {
  if (const ArgbBitmap* thumb = skin.thumbImages[0]) {
    const int w = thumb->width();
    const int y = thumb->height() - 1;
    int x = 0;
    while (x < w && IsMarker(*thumb, x, y)) ++x;
    skin.thumbStart[0] = x;
    const int start = x;
    // The end is the last unmarked column: a 30-pixel thumb with markers at 0 to 3 and 26 to 29
    // gets start 4 and end 25.
    x = w - 1;
    while (x > start + 1 && IsMarker(*thumb, x, y)) --x;
    skin.thumbEnd[0] = x;
  }
  if (const ArgbBitmap* thumb = skin.thumbImages[1]) {
    const int h = thumb->height();
    const int x = thumb->width() - 1;
    // The vertical range is read from the rightmost column. The h - 4 limit leaves a range even
    // when it is fully marked: h = 30 gives start 26 and end 27.
    int y = 0;
    while (y < h - 4 && IsMarker(*thumb, x, y)) ++y;
    skin.thumbStart[1] = y;
    const int start = y;
    y = h - 1;
    while (y > start + 1 && IsMarker(*thumb, x, y)) --y;
    skin.thumbEnd[1] = y;
  }
  // The backgrounds carry no image, so there is nothing to prepare for them.
}

void LoadTransportImages(const ThemeSource& source, ThemeImageSet& set) {
  for (int i = 0; i < kThemeImageCount; ++i) {
    const std::vector<unsigned char>* bytes = source.Find(kThemeImageNames[i]);
    // A missing entry leaves this slot's image and skin as they were.
    if (!bytes) continue;
    set.images[i] = DecodePng(bytes->data(), bytes->size());
    const ArgbBitmap* image = set.images[i].get();
    if (i == 0) {
      for (SliderSkin& slider : set.sliders) {
        slider.thumbImages[0] = image;
        slider.thumbImages[1] = image;
        PrepareSliderSkin(slider);
      }
    } else {
      ButtonSkin& button = set.buttons[i - 1];
      button.singleFrame = false;
      button.image = image;
      PrepareButtonSkin(button);
    }
  }
}

void FreeTransportImages(ThemeImageSet& set) {
  for (auto& image : set.images) image.reset();
}

}  // namespace ui
