#pragma once
#include <cstddef>
#include <string>

namespace platform {

// 40 lower-case hexadecimal digits of the SHA-1 of the bytes.
std::string Sha1Hex(const void* data, size_t length);
inline std::string Sha1Hex(const std::string& text) { return Sha1Hex(text.data(), text.size()); }

}  // namespace platform
