/*
 * Runs sway as a child process in a private runtime folder and drives it from outside. Start polls
 * that folder for two sockets, one for Wayland clients and one for swaymsg, then spawns the
 * keyboard tool on one end of a socket pair. Window questions and commands each spawn swaymsg and
 * come down to whether it gave a result, while key presses travel as lines over the socket pair
 * and are answered in kind. Start has to succeed first, because it sets the socket paths and the
 * keyboard descriptor that the other calls use.
 */
#include "support/wayland_session.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/temp_dir.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Must equal the ids in setpriv's arguments in Start: the folder is handed to this user, and sway
// runs as that one.
constexpr uid_t kNobody = 65534;
constexpr auto kStartWait = std::chrono::seconds(30);
constexpr auto kToolWait = std::chrono::seconds(20);

bool EndsWith(const std::string& name, const std::string& suffix) {
  // The size test comes first because the subtraction would wrap for a name shorter than the
  // suffix.
  return name.size() >= suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The socket in the folder whose name starts with prefix and ends with
// suffix, as a full path; "" when there is none.
std::string SocketLike(const std::string& folder, const std::string& prefix, const std::string& suffix) {
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(folder, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code gone;
    // An empty suffix also lets a plain file such as "wayland-1.lock" through, so is_socket is
    // what singles out the socket itself.
    if (name.rfind(prefix, 0) == 0 && EndsWith(name, suffix) && it->is_socket(gone))
      return it->path().string();
  }
  return "";
}

}  // namespace

WaylandCompositor::~WaylandCompositor() {
  keyboard_.Kill();
  if (keyboardFd_ >= 0) ::close(keyboardFd_);
  if (compositor_.Signal(SIGTERM)) compositor_.WaitForExit(std::chrono::seconds(10));
  compositor_ = Child();
  // Empty when Start gave up before making the folder. The error code overload keeps a failed
  // removal from throwing out of the destructor.
  if (!runtimeDir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir_, ignored);
  }
}

// Looks for the tools before making anything, so those early returns leave nothing behind; later
// ones leave the folder and processes to the destructor.
std::string WaylandCompositor::Start() {
  const std::string sway = FindInPath("sway");
  if (sway.empty()) return "sway is not installed (package sway)";
  if (FindInPath("swaymsg").empty()) return "swaymsg is not installed (package sway)";
  const char* keyboardTool = std::getenv("BRANSOMELLE_WAYLAND_KEYBOARD");
  if (!keyboardTool) return "no keyboard tool (BRANSOMELLE_WAYLAND_KEYBOARD)";
  const bool asRoot = ::geteuid() == 0;
  const std::string setpriv = FindInPath("setpriv");
  if (asRoot && setpriv.empty()) return "setpriv is not installed (package util-linux)";

  // Under /tmp rather than the test's own folder, which nobody may not enter.
  char pattern[] = "/tmp/bransomelle-wayland-XXXXXX";
  if (!::mkdtemp(pattern)) return "no runtime folder for the compositor";
  runtimeDir_ = pattern;
  const std::string config = runtimeDir_ + "/sway.conf";
  if (!WriteFileBytes(config, "xwayland disable\n")) return "no sway configuration";
  // mkdtemp makes a folder only its owner may enter, so without this sway, running as nobody,
  // could neither read its configuration nor create its sockets.
  if (asRoot &&
      (::chown(runtimeDir_.c_str(), kNobody, kNobody) != 0 || ::chown(config.c_str(), kNobody, kNobody) != 0))
    return "the runtime folder cannot be handed to nobody";

  SpawnRequest request;
  // setpriv replaces itself with the command after its options, so the child that gets signalled
  // and waited for is sway itself.
  if (asRoot) request.argv = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
  request.argv.insert(request.argv.end(), {sway, "-c", config});
  request.env = {"PATH=/usr/bin:/bin",    "HOME=" + runtimeDir_,       "XDG_RUNTIME_DIR=" + runtimeDir_,
                 "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"};
  request.stderrPath = runtimeDir_ + "/sway.log";
  compositor_ = Spawn(request);

  const auto deadline = Clock::now() + kStartWait;
  while (compositor_.Unreaped() && Clock::now() < deadline) {
    if (socket_.empty()) socket_ = SocketLike(runtimeDir_, "wayland-", "");
    if (ipcSocket_.empty()) ipcSocket_ = SocketLike(runtimeDir_, "sway-ipc.", ".sock");
    // A socket file can exist before sway serves it, so only an answered request ends the wait
    // early.
    if (!socket_.empty() && !ipcSocket_.empty() && Swaymsg({"-t", "get_version"})) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!compositor_.ExitCodeWithin(std::chrono::milliseconds(0)).has_value() && !socket_.empty() &&
      !ipcSocket_.empty()) {
    return StartKeyboard(keyboardTool);
  }
  return "sway did not start: " + ReadFileBytes(runtimeDir_ + "/sway.log");
}

std::vector<std::string> WaylandCompositor::ClientEnvironment() const {
  // libwayland takes an absolute path as it stands, so clients find the socket without sharing the
  // compositor's XDG_RUNTIME_DIR.
  return {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + socket_, "DISPLAY="};
}

bool WaylandCompositor::Signal(int signal) { return compositor_.Signal(signal); }

// sway ends before it answers.
bool WaylandCompositor::Exit() {
  Swaymsg({"exit"});
  return compositor_.ExitCodeWithin(std::chrono::seconds(10)).has_value();
}

bool WaylandCompositor::Swaymsg(const std::vector<std::string>& args) {
  SpawnRequest request;
  request.argv = {FindInPath("swaymsg"), "-s", ipcSocket_};
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.env = {"PATH=/usr/bin:/bin"};
  // The output is dropped; an empty one still counts as success.
  return OutputOf(std::move(request), kToolWait).has_value();
}

// The criteria travel as one argument with no shell between, so quotes inside them reach sway
// unchanged.
bool WaylandCompositor::Matches(const std::string& criteria) { return Swaymsg({"[" + criteria + "] nop"}); }

bool WaylandCompositor::MatchesWithin(const std::string& criteria, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (Matches(criteria)) return true;
    // Checked after asking, so a limit of zero still gets one look.
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// One keyboard for the whole run, as a desktop has it: one that comes and
// goes with each key would take the key's release with it.
std::string WaylandCompositor::StartKeyboard(const std::string& tool) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return "no socket pair";
  SpawnRequest keyboard;
  keyboard.argv = {tool};
  keyboard.env = {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtimeDir_};
  // The tool gets this end. Closing our copy after the spawn lets Press read end of file, rather
  // than wait, once the tool is gone.
  keyboard.extraFd = ends[1];
  keyboard.stderrPath = runtimeDir_ + "/keyboard.log";
  keyboard_ = Spawn(keyboard);
  ::close(ends[1]);
  keyboardFd_ = ends[0];
  // The keyboard answers its first line once it is on the seat.
  if (!Press("")) return "the keyboard did not start: " + ReadFileBytes(runtimeDir_ + "/keyboard.log");
  return "";
}

bool WaylandCompositor::Press(const std::string& chords) {
  if (keyboardFd_ < 0) return false;
  const std::string line = chords + "\n";
  // MSG_NOSIGNAL turns a vanished tool into a failed send instead of a SIGPIPE that would end the
  // test process.
  if (::send(keyboardFd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
    return false;
  std::string answer;
  const auto deadline = Clock::now() + kToolWait;
  while (answer.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd readable{keyboardFd_, POLLIN, 0};
    // Short waits let the loop recheck its deadline; a timeout or an interrupted poll just goes
    // round again.
    if (::poll(&readable, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(keyboardFd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    answer.append(buffer, static_cast<size_t>(n));
  }
  // False for any other text and for an answer still incomplete at the deadline.
  return answer == "ok\n";
}

}  // namespace testsupport
