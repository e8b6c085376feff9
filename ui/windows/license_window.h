#pragma once
// The license window: license.txt from the program folder in a read-only,
// scrollable text control, black on white. It remembers its position
// ("license_wnd_x", "license_wnd_y").
#include "ui/windows/tool_window.h"

namespace ui {

namespace windows {
class LicenseDialog;
}

inline constexpr int kLicenseDialogId = 139;
inline constexpr int kLicenseTextControlId = 1084;

class LicenseWindow {
 public:
  LicenseWindow();
  ~LicenseWindow();  // closes the window

  // Opens the window owned by `owner` (reading the file again); when it is
  // open already, only gives it the focus.
  void Open(QWidget* owner);
  void Close();
  // The open window, or null while closed.
  QWidget* window() const;

 private:
  windows::WindowSlot<windows::LicenseDialog> slot_;
};

}  // namespace ui
