/*
 * Builds JPEG streams in memory for the tests by running libjpeg's compressor over pixel arrays
 * made on the spot. The makers turn a colour into tightly packed rows of bytes and pass them,
 * directly or through CompressJpeg, to CompressJpegAs, the one function that talks to libjpeg.
 * DeclareSize works on a finished stream and changes the size in its header but not its picture
 * data. NearColour is for judging decoded pixels, since JPEG is lossy and exact equality can't be
 * expected.
 */
#include "jpeg_fixture.h"

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>

namespace windowtest {

namespace {

// libjpeg's choice for the input: YCbCr 4:2:0 for colour, as most files are.
constexpr int kDefaultStorage = -1;

// `value` must point to at least `components` bytes, which are repeated pixel after pixel.
std::vector<unsigned char> FilledPixels(int width, int height, int components, const unsigned char* value) {
  // The cast comes first so that the whole product is computed in size_t rather than int.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * components);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = value[i % components];
  return pixels;
}

// `pixels` must hold width * height * components bytes without padding between rows; nothing here
// checks it. A negative `storedSpace` keeps libjpeg's own choice. The standard error handler ends
// the process on a fatal error, so bad arguments stop the test program instead of giving an empty
// string.
std::string CompressJpegAs(int width, int height, int components, int inputSpace, int storedSpace,
                           bool adobeMarker, const std::vector<unsigned char>& pixels, int quality,
                           bool progressive) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // Creating the compressor can already report an error, so the handler has to be in place before
  // it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  // A null buffer makes libjpeg allocate and grow the output itself; it then belongs to this
  // function.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = static_cast<J_COLOR_SPACE>(inputSpace);
  // The defaults are derived from in_color_space and reset the stored colour space, so they come
  // after the input fields and before every override below.
  jpeg_set_defaults(&info);
  if (storedSpace >= 0) jpeg_set_colorspace(&info, static_cast<J_COLOR_SPACE>(storedSpace));
  // Choosing a CMYK or YCCK colour space also switches the Adobe marker on, so a plain CMYK file
  // has to switch it off afterwards.
  if (components == 4) info.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
  jpeg_set_quality(&info, quality, TRUE);
  // The scan script depends on the component count and the stored colour space, so both must be
  // final by now.
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(pixels.data()) +
                   static_cast<size_t>(info.next_scanline) * static_cast<size_t>(width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // The buffer and size are final only after jpeg_finish_compress. Destroying the compressor
  // doesn't release the buffer, hence the separate free.
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

}  // namespace

std::string CompressJpeg(int width, int height, int components, int colourSpace,
                         const std::vector<unsigned char>& pixels, int quality, bool progressive) {
  return CompressJpegAs(width, height, components, colourSpace, kDefaultStorage, true, pixels, quality,
                        progressive);
}

std::string MakeJpeg(int width, int height, uint32_t left, uint32_t right) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // With an odd width the middle column goes to the right: at width 5, columns 0 and 1 are
      // left and 2 to 4 are right.
      const uint32_t colour = x < width / 2 ? left : right;
      unsigned char* pixel = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      pixel[0] = static_cast<unsigned char>(colour >> 16);
      pixel[1] = static_cast<unsigned char>(colour >> 8);
      pixel[2] = static_cast<unsigned char>(colour);
    }
  }
  return CompressJpeg(width, height, 3, JCS_RGB, pixels, 98, false);
}

std::string MakeGreyJpeg(int width, int height, int level) {
  const unsigned char value = static_cast<unsigned char>(level);
  return CompressJpeg(width, height, 1, JCS_GRAYSCALE, FilledPixels(width, height, 1, &value), 98, false);
}

std::string MakeProgressiveJpeg(int width, int height, uint32_t colour) {
  const unsigned char rgb[3] = {static_cast<unsigned char>(colour >> 16),
                                static_cast<unsigned char>(colour >> 8), static_cast<unsigned char>(colour)};
  return CompressJpeg(width, height, 3, JCS_RGB, FilledPixels(width, height, 3, rgb), 98, true);
}

// Red 0xFF0000 gives the inks 0, 255, 255, 0. Both Adobe kinds store the inverse, 255, 0, 0, 255;
// plain CMYK keeps the inks as they are.
std::string MakeCmykJpeg(int width, int height, uint32_t colour, CmykStorage storage) {
  // Plain CMYK ink amounts of a colour whose channels are 0 or 255.
  const auto ink = [&](int shift) { return static_cast<unsigned char>(255 - ((colour >> shift) & 0xFF)); };
  unsigned char cmyk[4] = {ink(16), ink(8), ink(0), 0};
  if (storage != CmykStorage::kPlainCmyk) {
    for (unsigned char& channel : cmyk) channel = static_cast<unsigned char>(255 - channel);
  }
  // The input is CMYK in every case; for YCCK libjpeg does the transform while compressing.
  const int stored = storage == CmykStorage::kAdobeYcck ? JCS_YCCK : JCS_CMYK;
  return CompressJpegAs(width, height, 4, JCS_CMYK, stored, storage != CmykStorage::kPlainCmyk,
                        FilledPixels(width, height, 4, cmyk), 98, false);
}

// Works on its own copy and returns it unchanged if no frame header is found. Sizes are cut to 16
// bits, so 65535 is the largest that can be declared.
std::string DeclareSize(std::string jpeg, int width, int height) {
  // Markers from the start of image up to the frame header: FF xx, then a
  // two-byte length. SOF0 to SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  size_t at = 2;
  // The highest byte touched below is at + 8, so this bound keeps a stream that ends early from
  // being overrun.
  while (at + 9 < jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const unsigned char marker = static_cast<unsigned char>(jpeg[at + 1]);
    const size_t length =
        (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // After the length comes one byte of sample precision, then height before width, high byte
      // first: 65500 is written as FF DC.
      jpeg[at + 5] = static_cast<char>(height >> 8);
      jpeg[at + 6] = static_cast<char>(height);
      jpeg[at + 7] = static_cast<char>(width >> 8);
      jpeg[at + 8] = static_cast<char>(width);
      return jpeg;
    }
    // The length counts its own two bytes but not the two of the marker: a segment of length 16 at
    // offset 2 leads to offset 20.
    at += 2 + length;
  }
  return jpeg;
}

std::string PngBytes() {
  // The length is passed because the literal contains zero bytes, where a plain C string would
  // end.
  return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 29);
}

// Bits above the low 24 are ignored, so an alpha byte in either value makes no difference. The
// bound is inclusive: with a tolerance of 6, 0xE0 matches 0xDA but not 0xD9.
bool NearColour(uint32_t pixel, uint32_t colour, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((colour >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

}  // namespace windowtest
