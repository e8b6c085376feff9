#pragma once
// The skin images decoded from the theme archive and their marker rules:
// opaque magenta pixels on an image's outer rows and columns give nine-slice
// margins (buttons) and the usable range of a thumb (sliders). The images
// live for the whole run; no window draws them yet.
#include <array>
#include <cstdint>
#include <memory>

#include "ui/kit/argb_bitmap.h"

namespace ui {

class ThemeSource;

constexpr uint32_t kMarkerMagenta = 0xFFFF00FFu;

struct ButtonSkin {
  const ArgbBitmap* image = nullptr;         // three frames of equal width side by side
  const ArgbBitmap* overlayImage = nullptr;  // never set by the theme
  uint8_t marginFlags = 0;                   // bit 0: overlay margins valid; bit 1: image margins valid
  bool singleFrame = false;
  int16_t overlayMargins[4] = {0, 0, 0, 0};  // left, top, right, bottom
  int16_t imageMargins[4] = {0, 0, 0, 0};
};

struct BackgroundSkinConfig {
  const ArgbBitmap* image = nullptr;  // never assigned by the theme
};

struct SliderSkin {
  BackgroundSkinConfig backgrounds[2];
  const ArgbBitmap* thumbImages[2] = {nullptr, nullptr};  // horizontal, vertical
  int32_t thumbStart[2] = {0, 0};
  int32_t thumbEnd[2] = {0, 0};
};

constexpr int kThemeImageCount = 12;
constexpr int kThemeButtonCount = 11;

// In the order of the image set: the slider thumb, then the eleven buttons.
extern const char* const kThemeImageNames[kThemeImageCount];

struct ThemeImageSet {
  std::array<std::unique_ptr<ArgbBitmap>, kThemeImageCount> images;
  SliderSkin sliders[2];
  ButtonSkin buttons[kThemeButtonCount];
};

// The process-wide set; its images are freed at exit at the latest.
ThemeImageSet& TransportImages();

// Decodes the twelve images that the source holds and prepares their skins.
void LoadTransportImages(const ThemeSource& source, ThemeImageSet& set = TransportImages());
// Deletes the images; the skin records keep their values.
void FreeTransportImages(ThemeImageSet& set = TransportImages());

void PrepareButtonSkin(ButtonSkin& skin);
void PrepareSliderSkin(SliderSkin& skin);

}  // namespace ui
