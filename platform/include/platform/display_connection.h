#pragma once
// The connection to the display. When Qt finds its X connection broken it
// warns ("The X11 connection broke") and ends the process at once with
// exit(1), from inside its event processing on the UI thread, while every
// thread of the program still runs and nothing has been saved. Its Wayland
// plug-in does the same with _exit(1) ("The Wayland connection broke"), on
// the UI thread or on the thread of its own that reads the connection.
#include <functional>

namespace platform {

// onLost runs once, on the UI thread, at the first message Qt writes once
// the connection to the X display or the Wayland compositor has failed, which
// is before Qt ends the process. It is expected to shut down and end the
// process itself; when it returns, Qt ends it. When Qt's Wayland reading
// thread finds the loss first, that thread is held for good and onLost runs
// from the UI thread's event loop. Needs a running QGuiApplication; under
// other platforms (offscreen) nothing is ever lost.
void OnDisplayConnectionLost(std::function<void()> onLost);
// Whether the window system tells a client where its windows are. X does; a
// Wayland compositor does not, and Qt reports every window at 0, 0 there.
bool WindowPositionsKnown();
// Whether the connection to the X display or the Wayland compositor has
// failed for good.
bool DisplayConnectionLost();

}  // namespace platform
