/*
 * Cuts a path into views of the caller's own characters without copying, so a result lives only as
 * long as that text. ExtensionOf and StemOf start from FileNameOf, so a dot in a directory name
 * never counts as an extension.
 */
#include "path_parts.h"

namespace gen {
namespace {

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerCase[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view FileNameOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ExtensionOf(std::string_view path) {
  std::string_view name = FileNameOf(path);
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string_view StemOf(std::string_view path) {
  std::string_view name = FileNameOf(path);
  // The extension is the tail of the name: "a.b.mp3" keeps 7 - 4 = 3 characters, "a.b".
  return name.substr(0, name.size() - ExtensionOf(path).size());
}

bool IsMediaFilePath(const char* path) {
  if (!path) return false;
  std::string_view extension = ExtensionOf(path);
  return EqualsIgnoringAsciiCase(extension, ".mp3") || EqualsIgnoringAsciiCase(extension, ".flac");
}

}  // namespace gen
