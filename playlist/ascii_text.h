#pragma once
// Comparisons of the file format's keys and tags, which ignore ASCII case and
// nothing else (bytes above 0x7F compare as they are, whatever the locale).
#include <string_view>

namespace playlist {

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

}  // namespace playlist
