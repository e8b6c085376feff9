#include "ui/theme/png_decode.h"

#include <png.h>

#include <bit>
#include <cstring>

namespace ui {
namespace {

// Images larger than this are not theme artwork; refuse them rather than
// allocate whatever a header claims.
constexpr png_uint_32 kMaxSidePx = 16384;

}  // namespace

std::unique_ptr<ArgbBitmap> DecodePng(const void* data, size_t size) {
  if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) return nullptr;

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    png_image_free(&image);
    return nullptr;
  }
  if (image.width == 0 || image.height == 0 || image.width > kMaxSidePx || image.height > kMaxSidePx) {
    png_image_free(&image);
    return nullptr;
  }
  // 0xAARRGGBB words laid out in memory: B, G, R, A on little-endian machines.
  image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  auto bitmap = std::make_unique<ArgbBitmap>(static_cast<int>(image.width), static_cast<int>(image.height));
  QImage& target = bitmap->image();
  if (!png_image_finish_read(&image, nullptr, target.bits(), static_cast<png_int_32>(target.bytesPerLine()),
                             nullptr)) {
    png_image_free(&image);
    return nullptr;
  }
  png_image_free(&image);
  return bitmap;
}

}  // namespace ui
