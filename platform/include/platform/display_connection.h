#pragma once
// The connection to the display. When Qt finds its X connection broken it
// warns ("The X11 connection broke") and ends the process at once with
// exit(1), from inside its event processing on the UI thread, while every
// thread of the program still runs and nothing has been saved.
#include <functional>

namespace platform {

// onLost runs once, on the UI thread, at the first message Qt writes once
// the connection to the X display has failed, which is before Qt ends the
// process. It is expected to shut down and end the process itself; when it
// returns, Qt ends it. Needs a running QGuiApplication; under a platform other
// than X nothing is ever lost.
void OnDisplayConnectionLost(std::function<void()> onLost);
// Whether the connection to the X display has failed for good.
bool DisplayConnectionLost();

}  // namespace platform
