#pragma once
// PNG images held in memory to ARGB bitmaps, through libpng.
#include <cstddef>
#include <memory>

#include "ui/kit/argb_bitmap.h"

namespace ui {

// A new bitmap, or null for anything that is not a decodable PNG (the 8-byte
// signature is checked first; an empty buffer gives null).
std::unique_ptr<ArgbBitmap> DecodePng(const void* data, size_t size);

}  // namespace ui
