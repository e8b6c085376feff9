#pragma once
// Small zip archives written byte by byte, so that a test can make every
// field say what it likes (sizes, checksums, names) and see how the theme
// reader copes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testui {

struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate = false;
  // Values written in place of the true ones, in both headers.
  std::optional<uint32_t> crc;
  std::optional<uint32_t> uncompressedSize;
  std::optional<uint32_t> compressedSize;
};

std::string BuildZip(const std::vector<ZipEntry>& entries);

}  // namespace testui
