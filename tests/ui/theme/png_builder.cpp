/*
 * Reorders 0xAARRGGBB words into the R, G, B, A bytes that libpng's simplified API takes, then
 * encodes them into a string in two calls.
 */
#include "png_builder.h"

#include <png.h>

#include <cstring>

namespace testui {

std::string EncodePng(int width, int height, const std::vector<uint32_t>& pixels) {
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
  // Pixels missing from a short vector stay 0, transparent black, and surplus ones are ignored.
  for (size_t i = 0; i < pixels.size() && i * 4 < rgba.size(); ++i) {
    rgba[i * 4 + 0] = static_cast<unsigned char>(pixels[i] >> 16);
    rgba[i * 4 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
    rgba[i * 4 + 2] = static_cast<unsigned char>(pixels[i]);
    rgba[i * 4 + 3] = static_cast<unsigned char>(pixels[i] >> 24);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the space needed.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
  out.resize(size);
  return out;
}

}  // namespace testui
