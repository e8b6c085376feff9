#pragma once
// One running instance per user: a local socket named after the main window
// class and the user id. A second start connects, asks the first to raise its
// main window, and ends.
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace platform {

// The socket name for this user.
std::string SingleInstanceName();

// True when another instance answered and was asked to come to the front.
bool AskRunningInstanceToRaise(const std::string& name);

class SingleInstanceServer {
 public:
  // Listens under name; onRaise runs on the UI thread whenever a later start
  // knocks. Needs a running QApplication.
  SingleInstanceServer(const std::string& name, std::function<void()> onRaise);
  ~SingleInstanceServer();
  bool IsListening() const;

 private:
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> onRaise_;
};

}  // namespace platform
