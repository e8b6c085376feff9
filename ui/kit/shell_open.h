#pragma once
// Opening a file or a web address with the desktop's handler: xdg-open
// started with an argument vector, never a shell string, so no character of
// a path can become a command. The result is not examined.
#include <functional>
#include <string>

namespace ui {

void OpenWithDesktop(const std::string& pathOrAddress);

// Tests replace the opener; an empty function restores xdg-open.
using DesktopOpener = std::function<void(const std::string& pathOrAddress)>;
void SetDesktopOpener(DesktopOpener opener);

}  // namespace ui
