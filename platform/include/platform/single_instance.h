#pragma once
// One running instance per user and settings folder, whatever the
// environment (TMPDIR, XDG_RUNTIME_DIR and the like play no part): the
// instance holds an flock on a lock file in the settings folder for its whole
// run, and listens on a local socket beside it, both named after the main
// window class and the user id. The lock, not the socket, says who runs: the
// kernel drops it with its process, so a socket left by a killed instance is
// known stale, and a live instance's socket is never removed.
//
// Both files live in the user's own folder, so no other user can create them
// first or take them away; the socket is the user's alone (mode 0600) and
// both ends check the other's user id, so no other user can raise the
// instance or pose as it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace platform {

class SingleInstance {
 public:
  // Claims the instance for the settings folder (ending in "/"). When the
  // folder offers no lock file (it cannot be written), this start counts as
  // the only one.
  explicit SingleInstance(const std::string& settingsFolder);
  // Removes the socket while the lock is still held, then lets the lock go.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when another instance holds this settings folder.
  bool OtherInstanceRuns() const { return otherRuns_; }
  // Knocks at the other instance, which raises its main window, handing it
  // this start's activation token from the desktop (may be empty). False
  // when it could not be reached (still starting for longer than a moment,
  // or not ours); the caller ends either way.
  bool AskOtherInstanceToRaise(const std::string& activationToken);
  // Raises on every knock of a later start of this user: onRaise runs on the
  // UI thread with the token the knock brought ("" for none), once the
  // knocking process has closed its end. Needs a running QApplication. Only
  // for the claiming instance.
  void ListenForRaise(std::function<void(const std::string& activationToken)> onRaise);

  // The names, for tests and for the user who wonders what the files are.
  static std::string LockFileName();
  static std::string SocketFileName();

 private:
  struct Knock;
  void Listen();
  void AcceptKnocks();
  void ReadKnock(Knock* knock);

  std::string socketPath_;
  int lockFd_ = -1;
  int folderFd_ = -1;  // keeps a long folder reachable through /proc/self/fd
  int listenFd_ = -1;
  bool otherRuns_ = false;
  std::function<void(const std::string&)> onRaise_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::vector<std::unique_ptr<Knock>> knocks_;  // still sending
};

}  // namespace platform
