// Draws the twelve skin images of the theme and zips them into the theme
// archive named on the command line.
//
// Every button image holds three frames side by side (normal, hot, pressed)
// and marks its nine-slice margins with magenta runs next to magenta corner
// pixels: along the first frame's top row (left margin), the left column (top
// margin), the last frame's bottom row (right margin) and the right column
// (bottom margin). The slider thumb marks the part that is not the thumb with
// magenta at both ends of its last row.
#include <minizip/zip.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMagenta = 0xFFFF00FFu;
constexpr int kFrame = 24;  // a button frame is kFrame x kFrame pixels
constexpr int kMargin = 3;  // nine-slice margin on every side
constexpr int kThumbWidth = 24;
constexpr int kThumbHeight = 17;  // 16 rows of thumb and the marker row
constexpr int kThumbMarker = 4;   // magenta pixels at each end of the marker row

struct Image {
  int width, height;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
  Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  void Set(int x, int y, uint32_t argb) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = argb;
  }
  void Fill(int x0, int y0, int w, int h, uint32_t argb) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) Set(x, y, argb);
  }
};

// A glyph is drawn as a predicate over the frame's coordinates (0..kFrame).
using Glyph = std::function<bool(double x, double y)>;

bool InTriangleRight(double x, double y, double left, double right, double top, double bottom) {
  if (x < left || x > right || y < top || y > bottom) return false;
  const double middle = (top + bottom) / 2;
  const double half = (bottom - top) / 2 * (right - x) / (right - left);
  return std::fabs(y - middle) <= half;
}

bool InTriangleLeft(double x, double y, double left, double right, double top, double bottom) {
  return InTriangleRight(left + right - x, y, left, right, top, bottom);
}

bool InRing(double x, double y, double radius, double thickness) {
  const double d = std::hypot(x - kFrame / 2.0, y - kFrame / 2.0);
  return d <= radius && d >= radius - thickness;
}

uint32_t Shade(uint32_t argb, int delta) {
  auto channel = [&](int shift) {
    int value = static_cast<int>((argb >> shift) & 0xFF) + delta;
    value = value < 0 ? 0 : value > 255 ? 255 : value;
    return static_cast<uint32_t>(value) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

Image Button(const Glyph& glyph, uint32_t glyphColor) {
  Image image(kFrame * 3, kFrame);
  const uint32_t faces[3] = {0xFF3A3A3Au, 0xFF4A4A4Au, 0xFF2A2A2Au};
  for (int frame = 0; frame < 3; ++frame) {
    const int x0 = frame * kFrame;
    image.Fill(x0, 0, kFrame, kFrame, Shade(faces[frame], -24));
    image.Fill(x0 + 1, 1, kFrame - 2, kFrame - 2, faces[frame]);
    const int press = frame == 2 ? 1 : 0;
    for (int y = 0; y < kFrame; ++y)
      for (int x = 0; x < kFrame; ++x)
        if (glyph(x + 0.5 - press, y + 0.5 - press))
          image.Set(x0 + x, y, frame == 1 ? Shade(glyphColor, 30) : glyphColor);
  }
  // Margin markers.
  const int w = image.width, h = image.height;
  image.Set(0, 0, kMagenta);
  image.Set(w - 1, h - 1, kMagenta);
  for (int i = 1; i <= kMargin; ++i) {
    image.Set(i, 0, kMagenta);              // left margin
    image.Set(0, i, kMagenta);              // top margin
    image.Set(w - 1 - i, h - 1, kMagenta);  // right margin
    image.Set(w - 1, h - 1 - i, kMagenta);  // bottom margin
  }
  // The pixels that end each run must not be magenta.
  image.Set(kMargin + 1, 0, Shade(faces[0], -24));
  image.Set(0, kMargin + 1, Shade(faces[0], -24));
  image.Set(w - 2 - kMargin, h - 1, Shade(faces[2], -24));
  image.Set(w - 1, h - 2 - kMargin, Shade(faces[2], -24));
  return image;
}

Image Thumb() {
  Image image(kThumbWidth, kThumbHeight);
  const int bodyLeft = kThumbMarker, bodyWidth = kThumbWidth - 2 * kThumbMarker;
  image.Fill(bodyLeft, 0, bodyWidth, kThumbHeight - 1, 0xFF202020u);
  image.Fill(bodyLeft + 1, 1, bodyWidth - 2, kThumbHeight - 3, 0xFFB0B0B0u);
  image.Fill(kThumbWidth / 2 - 1, 3, 2, kThumbHeight - 7, 0xFF404040u);
  for (int i = 0; i < kThumbMarker; ++i) {
    image.Set(i, kThumbHeight - 1, kMagenta);
    image.Set(kThumbWidth - 1 - i, kThumbHeight - 1, kMagenta);
  }
  image.Fill(kThumbMarker, kThumbHeight - 1, bodyWidth, 1, 0xFF202020u);
  return image;
}

std::string EncodePng(const Image& image) {
  std::vector<unsigned char> rgba(image.pixels.size() * 4);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    rgba[i * 4 + 0] = static_cast<unsigned char>(image.pixels[i] >> 16);
    rgba[i * 4 + 1] = static_cast<unsigned char>(image.pixels[i] >> 8);
    rgba[i * 4 + 2] = static_cast<unsigned char>(image.pixels[i]);
    rgba[i * 4 + 3] = static_cast<unsigned char>(image.pixels[i] >> 24);
  }
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  info.width = static_cast<png_uint_32>(image.width);
  info.height = static_cast<png_uint_32>(image.height);
  info.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&info, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&info, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

bool AddEntry(zipFile zip, const char* name, const std::string& bytes) {
  zip_fileinfo info;
  std::memset(&info, 0, sizeof info);
  info.tmz_date.tm_year = 2025;
  info.tmz_date.tm_mon = 0;
  info.tmz_date.tm_mday = 1;
  if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9) != ZIP_OK)
    return false;
  const bool written = zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ARCHIVE\n", argv[0]);
    return 2;
  }
  const uint32_t white = 0xFFE0E0E0u, lit = 0xFF40C0FFu;
  const Glyph play = [](double x, double y) { return InTriangleRight(x, y, 8, 17, 6, 18); };
  const Glyph pause = [](double x, double y) {
    return y >= 6 && y <= 18 && ((x >= 7 && x <= 10) || (x >= 14 && x <= 17));
  };
  const Glyph stop = [](double x, double y) { return x >= 7 && x <= 17 && y >= 7 && y <= 17; };
  const Glyph previous = [](double x, double y) {
    return (x >= 6 && x <= 8 && y >= 7 && y <= 17) || InTriangleLeft(x, y, 8, 17, 7, 17);
  };
  const Glyph next = [](double x, double y) {
    return (x >= 16 && x <= 18 && y >= 7 && y <= 17) || InTriangleRight(x, y, 7, 16, 7, 17);
  };
  const Glyph repeat = [](double x, double y) {
    return (InRing(x, y, 7, 2) && !(x > 12 && y < 9)) || InTriangleRight(x, y, 12, 17, 3, 10);
  };
  const Glyph shuffle = [](double x, double y) {
    const bool down = std::fabs((y - 7) - (x - 5) * 10.0 / 12.0) < 1.2 && x >= 5 && x <= 17;
    const bool up = std::fabs((y - 17) + (x - 5) * 10.0 / 12.0) < 1.2 && x >= 5 && x <= 17;
    return down || up || InTriangleRight(x, y, 16, 20, 4, 10) || InTriangleRight(x, y, 16, 20, 14, 20);
  };

  struct Named {
    const char* name;
    Image image;
  } images[] = {
      {"gen_thumb_horz.png", Thumb()},          {"repeat.png", Button(repeat, white)},
      {"repeat_on.png", Button(repeat, lit)},   {"shuffle.png", Button(shuffle, white)},
      {"shuffle_on.png", Button(shuffle, lit)}, {"pause.png", Button(pause, white)},
      {"pause_on.png", Button(pause, lit)},     {"previous.png", Button(previous, white)},
      {"next.png", Button(next, white)},        {"play.png", Button(play, white)},
      {"play_on.png", Button(play, lit)},       {"stop.png", Button(stop, white)},
  };

  zipFile zip = zipOpen64(argv[1], APPEND_STATUS_CREATE);
  if (!zip) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  bool ok = true;
  for (const Named& entry : images) {
    const std::string png = EncodePng(entry.image);
    if (png.empty() || !AddEntry(zip, entry.name, png)) {
      std::fprintf(stderr, "cannot write %s\n", entry.name);
      ok = false;
    }
  }
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  if (!ok) std::remove(argv[1]);
  return ok ? 0 : 1;
}
