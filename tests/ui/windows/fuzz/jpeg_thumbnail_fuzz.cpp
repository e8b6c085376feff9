// libFuzzer target for the cover thumbnail decoder: the input is decoded from
// memory into thumbnails of two shapes and, written to a file, through the
// file reader. Whatever the input, a thumbnail comes back whole (one opaque
// pixel per place) or not at all.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "ui/windows/jpeg_thumbnail.h"

namespace {

using namespace ui::windows;

void CheckThumbnail(const std::optional<ThumbnailPixels>& pixels, int width, int height) {
  if (!pixels) return;
  FUZZ_CHECK(pixels->size() == static_cast<size_t>(width) * static_cast<size_t>(height));
  for (uint32_t pixel : *pixels) FUZZ_CHECK((pixel >> 24) == 0xFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckThumbnail(DecodeJpegMemoryThumbnail(data, size, 64, 64), 64, 64);
  CheckThumbnail(DecodeJpegMemoryThumbnail(data, size, 3, 17), 3, 17);
  const std::string path = fuzzsupport::TempFolder() + "/cover.jpg";
  fuzzsupport::WriteFile(path, data, size);
  CheckThumbnail(DecodeJpegFileThumbnail(path, 16, 16), 16, 16);
  return 0;
}
