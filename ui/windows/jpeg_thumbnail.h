#pragma once
// JPEG pictures decoded straight into a thumbnail: the whole picture is
// stretched to the thumbnail's size without keeping its aspect ratio, each
// thumbnail pixel taking the picture pixel nearest to its centre. A large
// picture is decoded at the smallest DCT scale that still has a pixel for
// every thumbnail pixel, so the work follows the thumbnail rather than the
// size the file declares. The file's data comes from outside the program:
// a picture declaring more than kLargestPicturePixels is refused before any
// decoding, and the decoder's own memory is capped at kDecoderMemoryBytes
// (progressive files are held whole as DCT coefficients; one that would
// need more is refused).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui::windows {

// Pixels 0xFFRRGGBB, row by row, width * height of them.
using ThumbnailPixels = std::vector<uint32_t>;

// Far beyond any real cover (a 10,000 x 10,000 scan).
inline constexpr uint64_t kLargestPicturePixels = 100'000'000;
// Holds a progressive picture of about 4,700 x 4,700 pixels whole (4:2:0;
// 3,300 x 3,300 without chroma subsampling).
inline constexpr long kDecoderMemoryBytes = 64L << 20;

// The DCT scale, in eighths (1 to 8), at which a picture decodes to at least
// the thumbnail's size in both directions; 8 when even the full size is
// smaller.
int ThumbnailScaleEighths(int pictureWidth, int pictureHeight, int thumbnailWidth, int thumbnailHeight);

// Null on any failure: a missing or unreadable file, data that is not JPEG,
// a decoding error, a picture beyond the bounds above, or `cancel` becoming
// true while decoding. Safe to call on several threads at once.
std::optional<ThumbnailPixels> DecodeJpegFileThumbnail(const std::string& path, int width, int height,
                                                       const std::atomic<bool>* cancel = nullptr);
std::optional<ThumbnailPixels> DecodeJpegMemoryThumbnail(const void* data, size_t size, int width, int height,
                                                         const std::atomic<bool>* cancel = nullptr);

}  // namespace ui::windows
