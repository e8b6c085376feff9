#pragma once
// The text files shipped beside the program (license.txt, changelog.txt).
#include <QString>
#include <string>

namespace ui::windows {

// The file's text; "" when it is missing or cannot be read. The text ends at
// the first NUL byte.
QString ReadShippedTextFile(const std::string& path);

// UTF-8 when the bytes are valid UTF-8, otherwise the Windows Western code
// page (cp1252) that older text files beside the program were written in.
QString DecodeTextBytes(const std::string& bytes);

}  // namespace ui::windows
