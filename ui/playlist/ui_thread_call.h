#pragma once
// Running a piece of work on the UI thread from another thread and waiting
// for it, as a blocking cross-thread call does, with one difference: once
// the caller is closed (the UI loop has ended, or its owner is going away)
// every call fails at once, and calls still waiting are released unrun. So a
// worker that calls the UI can always be joined.
#include <QObject>
#include <chrono>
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

  // Runs the calls that wait for the caller right here, on the caller's own
  // thread, until done() holds or the limit has passed; true once done()
  // held. For an end that must let a worker finish its calls without running
  // the rest of the event loop (timers, input, the windows' own events).
  // False at once while a call is running (it runs further down this
  // thread's stack and cannot end meanwhile).
  bool ServeCallsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

  // From now on every call fails; calls waiting are released unrun. Only on
  // the caller's own thread, so no work is running meanwhile.
  void Close();
  bool IsClosed() const;

  // Close(), and the calls running now are released as well, as if they had
  // failed. Such a call runs further down this thread's stack, in a modal
  // loop of its work's (a box); for an end of the process from inside that
  // loop, which never gets control back, so that its caller can be joined.
  // Nothing may return to those frames afterwards: their work is the
  // caller's, which no longer waits for it.
  void AbandonForAnEndThatNeverReturns();

 private:
  struct PendingCall;
  // Runs one queued call; the lock is held on entry and on return.
  void RunQueued(const std::shared_ptr<PendingCall>& call, std::unique_lock<std::mutex>& hold);
  void CloseReleasing(bool runningToo);

  mutable std::mutex lock_;
  std::condition_variable queued_;
  bool closed_ = false;
  std::vector<std::shared_ptr<PendingCall>> waiting_;
};

}  // namespace ui::playlist
