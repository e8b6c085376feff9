#include "ui/windows/jpeg_thumbnail.h"

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/file_io.h"

namespace ui::windows {
namespace {

constexpr int kFileChunkBytes = 65536;
constexpr uint32_t kOpaque = 0xFF000000u;

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  longjmp(errors->jump, 1);
}

// A progressive file is read whole inside jpeg_start_decompress; libjpeg
// reports its progress there, which is where a cancelled decode ends early.
struct CancelWatch {
  jpeg_progress_mgr base;
  const std::atomic<bool>* cancel;
};

void OnJpegProgress(j_common_ptr info) {
  auto* watch = reinterpret_cast<CancelWatch*>(info->progress);
  if (watch->cancel->load(std::memory_order_relaxed)) OnJpegError(info);
}

// Warnings about damaged data are not shown anywhere.
void OnJpegMessage(j_common_ptr) {}

// Feeds libjpeg from the program's file reader, one chunk at a time.
struct FileSource {
  jpeg_source_mgr base;
  platform::FileReader* reader;
  JOCTET buffer[kFileChunkBytes];
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
  auto* source = reinterpret_cast<FileSource*>(info->src);
  const int got = source->reader->Read(source->buffer, kFileChunkBytes);
  if (got <= 0) {
    // The data ended early: an end-of-image marker lets libjpeg finish (it
    // warns and fills the rest of the picture).
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    source->base.bytes_in_buffer = 2;
  } else {
    source->base.bytes_in_buffer = static_cast<size_t>(got);
  }
  source->base.next_input_byte = source->buffer;
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  auto* source = reinterpret_cast<FileSource*>(info->src);
  while (count > 0) {
    if (source->base.bytes_in_buffer == 0) FillInput(info);
    const size_t step = std::min(static_cast<size_t>(count), source->base.bytes_in_buffer);
    source->base.next_input_byte += step;
    source->base.bytes_in_buffer -= step;
    count -= static_cast<long>(step);
  }
}

void TermSource(j_decompress_ptr) {}

uint32_t CmykToRgb(const JSAMPLE* cmyk, bool inverted) {
  // Adobe's files store CMYK inverted; others store it plainly.
  int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
  if (!inverted) {
    c = 255 - c;
    m = 255 - m;
    y = 255 - y;
    k = 255 - k;
  }
  const uint32_t r = static_cast<uint32_t>(c * k / 255);
  const uint32_t g = static_cast<uint32_t>(m * k / 255);
  const uint32_t b = static_cast<uint32_t>(y * k / 255);
  return kOpaque | (r << 16) | (g << 8) | b;
}

// The decoding proper, with the error jump's landing place. Nothing with a
// destructor lives in this frame, so the jump skips no clean-up.
bool DecodeInto(jpeg_decompress_struct* info, ErrorManager* errors, int width, int height,
                const std::atomic<bool>* cancel, ThumbnailPixels* out, std::vector<JSAMPLE>* scanline) {
  if (setjmp(errors->jump)) return false;
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  if (static_cast<uint64_t>(info->image_width) * info->image_height > kLargestPicturePixels) return false;
  info->scale_num = static_cast<unsigned int>(ThumbnailScaleEighths(
      static_cast<int>(info->image_width), static_cast<int>(info->image_height), width, height));
  info->scale_denom = 8;
  const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  if (cmyk) {
    info->out_color_space = JCS_CMYK;
  } else {
    // Four bytes a pixel that read as one 0xXXRRGGBB word on this machine.
    info->out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  }
  jpeg_start_decompress(info);
  const int pictureWidth = static_cast<int>(info->output_width);
  const int pictureHeight = static_cast<int>(info->output_height);
  if (pictureWidth <= 0 || pictureHeight <= 0 || info->output_components != 4) return false;
  scanline->resize(static_cast<size_t>(pictureWidth) * 4);
  out->assign(static_cast<size_t>(width) * static_cast<size_t>(height), kOpaque);

  // Thumbnail row ty samples picture row (2 ty + 1) ph / 2h, the row nearest
  // to its centre; likewise for the columns.
  int nextRow = 0;
  for (int sourceRow = 0; sourceRow < pictureHeight && nextRow < height; ++sourceRow) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return false;
    JSAMPROW row = scanline->data();
    if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
    while (nextRow < height &&
           (2LL * nextRow + 1) * pictureHeight / (2LL * height) == static_cast<long long>(sourceRow)) {
      uint32_t* target = out->data() + static_cast<size_t>(nextRow) * static_cast<size_t>(width);
      for (int x = 0; x < width; ++x) {
        const long long sourceX = (2LL * x + 1) * pictureWidth / (2LL * width);
        const JSAMPLE* pixel = scanline->data() + sourceX * 4;
        if (cmyk) {
          target[x] = CmykToRgb(pixel, info->saw_Adobe_marker);
        } else {
          uint32_t word;
          std::memcpy(&word, pixel, sizeof word);
          target[x] = kOpaque | (word & 0x00FFFFFFu);
        }
      }
      ++nextRow;
    }
  }
  // The rows below the last needed one are not decoded.
  jpeg_abort_decompress(info);
  return nextRow == height;
}

template <typename SetSource>
std::optional<ThumbnailPixels> Decode(int width, int height, const std::atomic<bool>* cancel,
                                      SetSource setSource) {
  if (width <= 0 || height <= 0) return std::nullopt;
  jpeg_decompress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = &OnJpegError;
  errors.base.output_message = &OnJpegMessage;
  jpeg_create_decompress(&info);
  // Without backing store, a whole-picture buffer beyond this fails to be
  // made, which ends the decode as an error.
  info.mem->max_memory_to_use = kDecoderMemoryBytes;
  CancelWatch watch{};
  if (cancel) {
    watch.base.progress_monitor = &OnJpegProgress;
    watch.cancel = cancel;
    info.progress = &watch.base;
  }
  ThumbnailPixels pixels;
  std::vector<JSAMPLE> scanline;
  bool ok = false;
  try {
    setSource(&info);
    ok = DecodeInto(&info, &errors, width, height, cancel, &pixels, &scanline);
  } catch (const std::bad_alloc&) {
    ok = false;  // no thumbnail for a picture there is no memory for
  }
  jpeg_destroy_decompress(&info);
  if (!ok) return std::nullopt;
  return pixels;
}

}  // namespace

int ThumbnailScaleEighths(int pictureWidth, int pictureHeight, int thumbnailWidth, int thumbnailHeight) {
  // libjpeg rounds a scaled size up.
  const auto scaled = [](int size, int eighths) { return (static_cast<int64_t>(size) * eighths + 7) / 8; };
  for (int eighths = 1; eighths < 8; ++eighths) {
    if (scaled(pictureWidth, eighths) >= thumbnailWidth && scaled(pictureHeight, eighths) >= thumbnailHeight)
      return eighths;
  }
  return 8;
}

std::optional<ThumbnailPixels> DecodeJpegMemoryThumbnail(const void* data, size_t size, int width, int height,
                                                         const std::atomic<bool>* cancel) {
  if (!data || size == 0) return std::nullopt;
  return Decode(width, height, cancel, [&](jpeg_decompress_struct* info) {
    jpeg_mem_src(info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
  });
}

std::optional<ThumbnailPixels> DecodeJpegFileThumbnail(const std::string& path, int width, int height,
                                                       const std::atomic<bool>* cancel) {
  platform::FileReader reader(path);
  if (!reader.IsOpen()) return std::nullopt;
  auto source = std::make_unique<FileSource>();
  source->reader = &reader;
  source->base.init_source = &InitSource;
  source->base.fill_input_buffer = &FillInput;
  source->base.skip_input_data = &SkipInput;
  source->base.resync_to_restart = &jpeg_resync_to_restart;
  source->base.term_source = &TermSource;
  source->base.bytes_in_buffer = 0;
  source->base.next_input_byte = nullptr;
  return Decode(width, height, cancel, [&](jpeg_decompress_struct* info) { info->src = &source->base; });
}

}  // namespace ui::windows
