/*
 * Gives a test its own X server, Xvfb, and works windows on it through xdotool. XServer::Start
 * learns the display number from the server; the free functions take that display by name and
 * spawn xdotool for each step. They build on one another: OpenFromMainWindow waits for the main
 * window, presses keys in it and waits for the window they should open.
 */
#include "support/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <thread>
#include <utility>

namespace testsupport {

using Clock = std::chrono::steady_clock;

std::string XServer::Start() {
  const std::string xvfb = FindInPath("Xvfb");
  if (xvfb.empty()) return "Xvfb is not installed (package xvfb)";
  if (FindInPath("xdotool").empty()) return "xdotool is not installed (package xdotool)";
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return "no pipe";
  SpawnRequest request;
  // With -displayfd, Xvfb picks a free display and writes its number and a newline to that
  // descriptor once it is ready. -noreset keeps it from resetting whenever its last client leaves,
  // as can happen between xdotool calls.
  request.argv = {xvfb, "-displayfd", "3", "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
  request.env = {"PATH=/usr/bin:/bin"};
  request.extraFd = ready[1];
  server_ = Spawn(request);
  ::close(ready[1]);
  std::string number;
  pollfd wait{ready[0], POLLIN, 0};
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (server_.Unreaped() && Clock::now() < deadline && number.find('\n') == std::string::npos) {
    if (::poll(&wait, 1, 100) <= 0) continue;
    char c;
    // Fails at end of file, which comes when Xvfb exits, since our copy of the write end is
    // already closed.
    if (::read(ready[0], &c, 1) != 1) break;
    number += c;
  }
  ::close(ready[0]);
  if (number.find('\n') == std::string::npos) return "Xvfb did not start";
  // "99\n" becomes ":99".
  display_ = ":" + number.substr(0, number.find('\n'));
  return "";
}

void XServer::Kill() {
  if (server_.Signal(SIGTERM)) server_.WaitForExit(std::chrono::seconds(10));
  server_ = Child();
}

std::optional<std::string> Xdotool(const std::string& display, std::vector<std::string> args) {
  SpawnRequest request;
  request.argv = {FindInPath("xdotool")};
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.env = {"DISPLAY=" + display};
  return OutputOf(std::move(request), std::chrono::seconds(20));
}

std::optional<std::string> WaitForWindow(const std::string& display, const std::string& title,
                                         Clock::duration limit) {
  // Looks at least once, so that a limit of zero asks whether the window
  // shows now.
  const auto deadline = Clock::now() + limit;
  for (;;) {
    std::optional<std::string> found = Xdotool(display, {"search", "--onlyvisible", "--name", title});
    // xdotool prints one window id per line; the first is taken when several match.
    if (found && !found->empty()) return found->substr(0, found->find('\n'));
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool PressIn(const std::string& display, const std::string& window, const std::string& keys) {
  // The keys go to whichever window has the focus, so nothing is pressed unless the focus change
  // succeeded.
  return Xdotool(display, {"windowfocus", "--sync", window}) && Xdotool(display, {"key", keys});
}

bool TypeIn(const std::string& display, const std::string& window, const std::string& text) {
  return Xdotool(display, {"windowfocus", "--sync", window}) &&
         Xdotool(display, {"type", "--delay", "20", text});
}

bool OpenFromMainWindow(const std::string& display, const std::string& keys, const std::string& title) {
  const auto deadline = Clock::now() + kWindowWait;
  while (Clock::now() < deadline) {
    std::optional<std::string> window = WaitForWindow(display, "^Bransomelle$", deadline - Clock::now());
    if (!window) return false;
    // If the window isn't there after 3 seconds, the next round presses the keys again, so they
    // may arrive more than once.
    if (PressIn(display, *window, keys) && WaitForWindow(display, title, std::chrono::seconds(3)))
      return true;
  }
  return false;
}

}  // namespace testsupport
