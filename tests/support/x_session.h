#pragma once
// An X server of a test's own (Xvfb) and xdotool on it, for tests that run
// the real program in real windows.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace testsupport {

// An X server on a display number nobody else uses. It does not reset when
// its last client leaves: a server that resets refuses connections
// meanwhile, and would lose a program that starts while a test polls for its
// window with short-lived xdotool clients.
class XServer {
 public:
  XServer() = default;
  ~XServer() { Kill(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Empty once it runs, else the reason it could not start (a reason to
  // skip the test).
  std::string Start();
  void Kill();
  // ":N"
  const std::string& display() const { return display_; }

 private:
  Child server_;
  std::string display_;
};

// xdotool on the display; its standard output, or nothing when it failed.
std::optional<std::string> Xdotool(const std::string& display, std::vector<std::string> args);

constexpr std::chrono::seconds kWindowWait{60};

// The first shown window whose title matches, once there is one within the
// time; with a limit of zero, the one that shows now.
std::optional<std::string> WaitForWindow(const std::string& display, const std::string& title,
                                         std::chrono::steady_clock::duration limit = kWindowWait);

// Gives the window the focus, then presses keys in it, or types text into
// it; false when xdotool failed.
bool PressIn(const std::string& display, const std::string& window, const std::string& keys);
bool TypeIn(const std::string& display, const std::string& window, const std::string& text);

// Presses keys in the main window until the window titled title shows. Keys
// go to the window that has the focus; there is no window manager, so the
// focus is given again at each try (a key pressed while the program still
// starts may go unseen).
bool OpenFromMainWindow(const std::string& display, const std::string& keys, const std::string& title);

}  // namespace testsupport
