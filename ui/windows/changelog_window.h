#pragma once
// The changelog window: changelog.txt from the program folder in a read-only
// text view with navigation, selection, copying and searching. It remembers
// its position ("changelog_wnd_x", "changelog_wnd_y").
#include "ui/windows/tool_window.h"

namespace ui {

namespace windows {
class ChangelogDialog;
}

inline constexpr int kChangelogDialogId = 138;
inline constexpr int kChangelogTextControlId = 1081;

class ChangelogWindow {
 public:
  ChangelogWindow();
  ~ChangelogWindow();  // closes the window

  // Opens the window owned by `owner` (reading the file again); when it is
  // open already, only gives it the focus.
  void Open(QWidget* owner);
  void Close();
  // The open window, or null while closed.
  QWidget* window() const;

 private:
  windows::WindowSlot<windows::ChangelogDialog> slot_;
};

}  // namespace ui
