#pragma once
// JPEG pictures decoded straight into a thumbnail: the whole picture is
// stretched to the thumbnail's size without keeping its aspect ratio, each
// thumbnail pixel taking the picture pixel nearest to its centre. Decoding
// runs one scanline at a time, so a picture of any size needs only one
// scanline of memory besides the thumbnail.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui::windows {

// Pixels 0xFFRRGGBB, row by row, width * height of them.
using ThumbnailPixels = std::vector<uint32_t>;

// Null on any failure: a missing or unreadable file, data that is not JPEG,
// a decoding error, or `cancel` becoming true while decoding.
std::optional<ThumbnailPixels> DecodeJpegFileThumbnail(const std::string& path, int width, int height,
                                                       const std::atomic<bool>* cancel = nullptr);
std::optional<ThumbnailPixels> DecodeJpegMemoryThumbnail(const void* data, size_t size, int width, int height,
                                                         const std::atomic<bool>* cancel = nullptr);

}  // namespace ui::windows
