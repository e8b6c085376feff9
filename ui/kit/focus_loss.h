#pragma once
// The find window and the artwork preview close once they have lost the
// focus. While the window manager moves or resizes a window it holds the
// keyboard, and Qt reports the window inactive although the window system's
// focus never left it; that is no loss, or neither window could be moved.
#include <functional>

class QWidget;

namespace ui {

// True while Qt reports the top-level window inactive but the window
// system's keyboard focus is still on it (a move or resize grab).
bool WindowManagerHoldsFocusOf(const QWidget* window);

// Replaces the question to the window system (tests); null restores it.
using SystemFocusQuery = std::function<bool(const QWidget* window)>;
void SetSystemFocusQuery(SystemFocusQuery query);

}  // namespace ui
