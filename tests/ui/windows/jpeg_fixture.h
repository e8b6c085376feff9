#pragma once
// JPEG files made at test time with libjpeg.
#include <cstdint>
#include <string>
#include <vector>

namespace windowtest {

// A width x height JPEG whose left half has the colour `left` and right half
// `right` (0xRRGGBB), at high quality so that the colours survive.
std::string MakeJpeg(int width, int height, uint32_t left, uint32_t right);
inline std::string MakeJpeg(int width, int height, uint32_t colour) {
  return MakeJpeg(width, height, colour, colour);
}
// A grey-scale JPEG of one level.
std::string MakeGreyJpeg(int width, int height, int level);
// One colour, written as a progressive JPEG.
std::string MakeProgressiveJpeg(int width, int height, uint32_t colour);

// How a four-channel JPEG stores a colour.
enum class CmykStorage {
  kAdobeCmyk,  // Adobe marker, CMYK stored inverted (as Photoshop writes it)
  kAdobeYcck,  // Adobe marker, inverted CMYK transformed to YCCK
  kPlainCmyk,  // no Adobe marker, CMYK stored as it is
};
// One colour (0xRRGGBB, each channel 0 or 255 so that it is exact in CMYK).
std::string MakeCmykJpeg(int width, int height, uint32_t colour, CmykStorage storage);

// Rows of `components` bytes a pixel compressed by libjpeg.
std::string CompressJpeg(int width, int height, int components, int colourSpace,
                         const std::vector<unsigned char>& pixels, int quality, bool progressive);

// The same stream with its frame header declaring another size: the data
// stays that of the small picture, so a decoder that believes the header
// decodes a huge picture out of a few hundred bytes.
std::string DeclareSize(std::string jpeg, int width, int height);

// The first bytes of a PNG file: a picture that is not JPEG.
std::string PngBytes();

// True when the colours differ by at most `tolerance` in every channel.
bool NearColour(uint32_t pixel, uint32_t colour, int tolerance = 6);

}  // namespace windowtest
