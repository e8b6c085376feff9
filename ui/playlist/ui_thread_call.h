#pragma once
// Running a piece of work on the UI thread from another thread and waiting
// for it, as a blocking cross-thread call does, with one difference: once
// the caller is closed (the UI loop has ended, or its owner is going away)
// every call fails at once, and calls still waiting are released unrun. So a
// worker that calls the UI can always be joined.
#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ui::playlist {

class UiThreadCaller : public QObject {
 public:
  // Lives on the thread that makes it (the UI thread). Closes itself when
  // the application's loop is about to end.
  UiThreadCaller();
  // Close().
  ~UiThreadCaller() override;

  // Runs work on the caller's thread and returns true once it has run; false
  // without running it when closed, or when closed while waiting. Called on
  // the caller's own thread it runs work directly.
  bool Call(const std::function<void()>& work);

  // From now on every call fails; calls waiting are released unrun. Only on
  // the caller's own thread, so no work is running meanwhile.
  void Close();
  bool IsClosed() const;

 private:
  struct PendingCall;
  mutable std::mutex lock_;
  bool closed_ = false;
  std::vector<std::shared_ptr<PendingCall>> waiting_;
};

}  // namespace ui::playlist
