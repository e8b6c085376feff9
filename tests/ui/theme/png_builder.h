#pragma once
// PNG files of ARGB pixels, written with libpng, for theme fixtures.
#include <cstdint>
#include <string>
#include <vector>

namespace testui {

// pixels: width * height values 0xAARRGGBB, row by row.
std::string EncodePng(int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace testui
