#pragma once
// Bringing a window to the front at another start's request. X11 leaves it
// to the window manager. A Wayland compositor moves the focus only for a
// token of its own making: the one the desktop hands a program it starts
// (XDG_ACTIVATION_TOKEN), which a second start passes on to the running
// instance, or one the window asks for itself, which compositors take as the
// window wanting attention (sway marks it urgent).
#include <cstddef>
#include <string>

class QWidget;

namespace platform {

// This process's activation token from the desktop, printable ASCII of at
// most kMaxActivationTokenBytes; "" when there is none.
inline constexpr size_t kMaxActivationTokenBytes = 512;
std::string StartupActivationToken();
// Whether a token passed on by another process is one this process will
// hand to the compositor.
bool IsUsableActivationToken(const std::string& token);

// Shows, raises and activates the top-level window; on Wayland it activates
// it with the token (when not empty) and asks for attention with a token of
// its own as well, since the compositor tells no one whether it took the
// first. Does not wait for the compositor. UI thread only.
void ActivateWindow(QWidget* window, const std::string& token);

// The requests to the compositor still waiting for its answer; each is given
// up, with what it holds, once it has waited 5 s. UI thread only.
size_t OutstandingActivationRequests();

}  // namespace platform
