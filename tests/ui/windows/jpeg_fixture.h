#pragma once
// JPEG files made at test time with libjpeg.
#include <cstdint>
#include <string>

namespace windowtest {

// A width x height JPEG whose left half has the colour `left` and right half
// `right` (0xRRGGBB), at high quality so that the colours survive.
std::string MakeJpeg(int width, int height, uint32_t left, uint32_t right);
inline std::string MakeJpeg(int width, int height, uint32_t colour) {
  return MakeJpeg(width, height, colour, colour);
}
// A grey-scale JPEG of one level.
std::string MakeGreyJpeg(int width, int height, int level);

// The first bytes of a PNG file: a picture that is not JPEG.
std::string PngBytes();

// True when the colours differ by at most `tolerance` in every channel.
bool NearColour(uint32_t pixel, uint32_t colour, int tolerance = 6);

}  // namespace windowtest
