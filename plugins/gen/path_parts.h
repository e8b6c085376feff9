#pragma once
// The parts of a media path the factories and the tagger look at. A file name
// is the text after the last "/"; a backslash is an ordinary character in a
// Linux file name.
#include <string>
#include <string_view>

namespace gen {

// The text after the last "/" (the whole path when it has none).
std::string_view FileNameOf(std::string_view path);
// The text from the last "." of the file name to the end, dot included; ""
// when the file name has no dot.
std::string_view ExtensionOf(std::string_view path);
// The file name without its extension.
std::string_view StemOf(std::string_view path);
// True for the extensions this plug-in decodes: ".mp3" and ".flac", in any
// ASCII letter case. Nothing else about the file is examined.
bool IsMediaFilePath(const char* path);

}  // namespace gen
