#pragma once
// The about box: the credits scroll upward in light grey on black, fade out
// once the last row has passed the middle, and start again from below. The
// window remembers its position ("about_wnd_x", "about_wnd_y").
#include <functional>

#include "ui/windows/tool_window.h"

class QWidget;

namespace ui {

namespace windows {
class AboutDialog;
}

inline constexpr int kAboutDialogId = 106;
inline constexpr int kAboutCreditsControlId = 1082;
inline constexpr int kAboutCreditsTimerId = 505;
inline constexpr int kAboutCreditsTimerMs = 41;

class AboutWindow {
 public:
  // Whether Ctrl is held, asked at every tick while a row with a Ctrl text is
  // drawn; by default the keyboard's state as the window system reports it.
  using CtrlHeldQuery = std::function<bool()>;

  AboutWindow();
  ~AboutWindow();  // closes the window

  // Opens the window owned by `owner`; when it is open already, only gives it
  // the focus.
  void Open(QWidget* owner);
  void Close();
  // The open window, or null while closed.
  QWidget* window() const;

  void SetCtrlHeldQuery(CtrlHeldQuery query);

 private:
  windows::WindowSlot<windows::AboutDialog> slot_;
  CtrlHeldQuery ctrlHeld_;
};

}  // namespace ui
