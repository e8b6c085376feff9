#pragma once
// The properties window: the tags and stream facts of the selected files, one
// block of key and value rows per file, filled while a background thread
// reads the files. Modeless; there is at most one. It remembers its place,
// size, column widths and column order.
#include <string>
#include <vector>

#include "ui/windows/tool_window.h"

namespace ui {

namespace windows {
class PropertiesDialog;
}

inline constexpr int kPropertiesDialogId = 158;
inline constexpr int kPropertiesListControlId = 1076;
inline constexpr int kPropertiesTimerId = 1500;
inline constexpr int kPropertiesTimerMs = 50;

class PropertiesWindow {
 public:
  PropertiesWindow();
  ~PropertiesWindow();  // closes the window (joining its thread)

  // Opens the window for `paths` (the selected rows' File paths, in selection
  // order) with `parent` as its owner. When the window is open already the
  // paths are dropped and the open window only gets the focus.
  void Open(std::vector<std::string> paths, QWidget* parent);
  void Close();
  // The open window, or null while closed.
  QWidget* window() const;

  // New list colours, as stored in the settings (0xRRGGBB); nothing happens
  // while the window is closed.
  void ApplyListColors(int background, int text);

 private:
  windows::WindowSlot<windows::PropertiesDialog> slot_;
};

}  // namespace ui
