#pragma once
// A Wayland compositor of a test's own (sway, headless, no XWayland), for
// tests that run the real program natively on Wayland; swaymsg asks it about
// the windows, and a keyboard of the tests' own (support/wayland_keyboard,
// named by $BRANSOMELLE_WAYLAND_KEYBOARD) types into the window that has the
// focus.
//
// sway refuses to run as root: a root test runs it as the user nobody, in a
// runtime folder of its own. Its clients (the program, wtype, swaymsg) stay
// root and reach it through the socket's full path.
#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace testsupport {

class WaylandCompositor {
 public:
  WaylandCompositor() = default;
  // Kills whatever still runs and removes the runtime folder.
  ~WaylandCompositor();
  WaylandCompositor(const WaylandCompositor&) = delete;
  WaylandCompositor& operator=(const WaylandCompositor&) = delete;

  // Empty once it runs with its keyboard, else the reason it could not start
  // (a reason to skip the test).
  std::string Start();
  // The full path of its socket, for WAYLAND_DISPLAY.
  const std::string& socket() const { return socket_; }
  // What a client of the program's needs: QT_QPA_PLATFORM, WAYLAND_DISPLAY
  // and an empty DISPLAY.
  std::vector<std::string> ClientEnvironment() const;

  // Signals the compositor while it runs; false when it does not.
  bool Signal(int signal);
  // "swaymsg exit", as a logout ends the session; true once sway has ended.
  bool Exit();

  // Whether a window matches sway's criteria now ("[criteria] nop" finds a
  // node), e.g. `title="^Bransomelle$" con_id=__focused__`.
  bool Matches(const std::string& criteria);
  // Whether one matches within the time, asked every 100 ms.
  bool MatchesWithin(const std::string& criteria, std::chrono::steady_clock::duration limit);

  // Runs a sway command, as swaymsg does; true once sway carried it out.
  bool Command(const std::string& command) { return Swaymsg({command}); }

  // Presses chords, separated by blanks, in the window that has the focus:
  // XKB key names joined by "+" ("Down shift+Left ctrl+F3 d"). True once
  // the compositor has seen them all.
  bool Press(const std::string& chords);

 private:
  std::string StartKeyboard(const std::string& tool);
  bool Swaymsg(const std::vector<std::string>& args);

  std::string runtimeDir_;
  std::string socket_;
  std::string ipcSocket_;
  Child compositor_;
  Child keyboard_;
  int keyboardFd_ = -1;
};

}  // namespace testsupport
