#include "ui/playlist/ui_thread_call.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace ui::playlist {

struct UiThreadCaller::PendingCall {
  enum class State { kQueued, kRunning, kDone, kAbandoned };
  const std::function<void()>* work = nullptr;  // the caller's, valid while it waits
  State state = State::kQueued;
  std::condition_variable changed;
};

UiThreadCaller::UiThreadCaller() {
  if (QCoreApplication* application = QCoreApplication::instance())
    connect(application, &QCoreApplication::aboutToQuit, this, [this] { Close(); });
}

UiThreadCaller::~UiThreadCaller() { Close(); }

bool UiThreadCaller::IsClosed() const {
  std::lock_guard<std::mutex> hold(lock_);
  return closed_;
}

bool UiThreadCaller::Call(const std::function<void()>& work) {
  if (QThread::currentThread() == thread()) {
    if (IsClosed()) return false;
    work();
    return true;
  }
  auto call = std::make_shared<PendingCall>();
  call->work = &work;
  std::unique_lock<std::mutex> hold(lock_);
  if (closed_) return false;
  waiting_.push_back(call);
  // Posting only queues an event; it never waits, so it may happen under the
  // lock that Close() takes.
  QMetaObject::invokeMethod(
      this,
      [this, call] {
        std::unique_lock<std::mutex> inner(lock_);
        if (call->state != PendingCall::State::kQueued) return;  // released meanwhile
        // A call that runs is finished even when the work's own nested event
        // loop closes the caller: its caller must not return while it runs.
        call->state = PendingCall::State::kRunning;
        inner.unlock();
        (*call->work)();
        inner.lock();
        call->state = PendingCall::State::kDone;
        waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), call), waiting_.end());
        call->changed.notify_all();
      },
      Qt::QueuedConnection);
  call->changed.wait(hold, [&] {
    return call->state == PendingCall::State::kDone || call->state == PendingCall::State::kAbandoned;
  });
  return call->state == PendingCall::State::kDone;
}

void UiThreadCaller::Close() {
  std::lock_guard<std::mutex> hold(lock_);
  closed_ = true;
  std::vector<std::shared_ptr<PendingCall>> running;
  for (const std::shared_ptr<PendingCall>& call : waiting_) {
    if (call->state == PendingCall::State::kRunning) {
      running.push_back(call);
      continue;
    }
    call->state = PendingCall::State::kAbandoned;
    call->changed.notify_all();
  }
  waiting_ = std::move(running);
}

}  // namespace ui::playlist
