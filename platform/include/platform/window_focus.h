#pragma once
// The window system's own idea of where the keyboard focus is. While a
// window manager moves or resizes a window it grabs the keyboard, and Qt
// takes the grab for a loss of focus; the focus itself stays where it was.
class QWidget;

namespace platform {

// True when the window system's keyboard focus is on this top-level window
// (asked of the X server). False where the window system cannot be asked
// (offscreen, other platforms) or the window has no native window.
bool SystemFocusIsOn(const QWidget* window);

}  // namespace platform
