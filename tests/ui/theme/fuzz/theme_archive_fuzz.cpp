// libFuzzer target for the theme archive and its images: the input is read
// as the theme archive file and its twelve images are decoded and prepared;
// then the input itself is decoded as one of the images, so that PNG data the
// archive's checksums would keep out still meets the decoder and the marker
// rules. Whatever the input, an entry is named and bounded, a decoded image
// has a size the decoder allows, and margins and thumb ranges lie inside
// their image.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "ui/theme/theme_archive.h"
#include "ui/theme/theme_images.h"

namespace {

using namespace ui;

class OneImageSource final : public ThemeSource {
 public:
  OneImageSource(const std::string& name, const uint8_t* data, size_t size) {
    entries_[name].assign(data, data + size);
  }
  bool Load(const std::string&) override { return true; }
  void Clear() override { entries_.clear(); }
  const std::string& GetPath() const override { return path_; }
  bool IsLoaded() const override { return true; }

 private:
  std::string path_;
};

void CheckEntries(const ThemeArchive& archive) {
  for (const auto& [name, bytes] : archive.entries()) {
    FUZZ_CHECK(!name.empty() && name.size() < ThemeArchive::kNameBufferBytes);
    FUZZ_CHECK(name.back() != '\\');
    FUZZ_CHECK(bytes.size() <= ThemeArchive::kMaxEntryBytes);
  }
}

void CheckButton(const ButtonSkin& button) {
  if (!button.image) return;
  const int w = button.image->width();
  const int h = button.image->height();
  if (!(button.marginFlags & 2)) return;
  FUZZ_CHECK(button.imageMargins[0] >= 0 && button.imageMargins[0] < w);
  FUZZ_CHECK(button.imageMargins[2] >= 0 && button.imageMargins[2] < w);
  FUZZ_CHECK(button.imageMargins[1] >= 0 && button.imageMargins[1] < h);
  FUZZ_CHECK(button.imageMargins[3] >= 0 && button.imageMargins[3] < h);
}

void CheckSlider(const SliderSkin& slider) {
  for (int axis = 0; axis < 2; ++axis) {
    const ArgbBitmap* thumb = slider.thumbImages[axis];
    if (!thumb) continue;
    const int extent = axis == 0 ? thumb->width() : thumb->height();
    FUZZ_CHECK(slider.thumbStart[axis] >= 0 && slider.thumbStart[axis] <= extent);
    FUZZ_CHECK(slider.thumbEnd[axis] >= -1 && slider.thumbEnd[axis] < extent);
  }
}

void CheckImages(const ThemeImageSet& set) {
  for (const auto& image : set.images) {
    if (!image) continue;
    FUZZ_CHECK(!image->IsEmpty());
    FUZZ_CHECK(image->width() <= 16384 && image->height() <= 16384);
  }
  for (const ButtonSkin& button : set.buttons) CheckButton(button);
  for (const SliderSkin& slider : set.sliders) CheckSlider(slider);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzsupport::TempFolder() + "/mask.bransomelle_theme";
  fuzzsupport::WriteFile(path, data, size);
  {
    ThemeArchive archive;
    archive.Load(path);
    CheckEntries(archive);
    ThemeImageSet set;
    LoadTransportImages(archive, set);
    CheckImages(set);
  }
  {
    // Both kinds of skin: the slider thumb and a button.
    for (const char* name : {kThemeImageNames[0], kThemeImageNames[1 + size % (kThemeImageCount - 1)]}) {
      OneImageSource source(name, data, size);
      ThemeImageSet set;
      LoadTransportImages(source, set);
      CheckImages(set);
    }
  }
  return 0;
}
