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
        // Released meanwhile, or already served by ServeCallsUntil.
        if (call->state == PendingCall::State::kQueued) RunQueued(call, inner);
      },
      Qt::QueuedConnection);
  queued_.notify_all();
  call->changed.wait(hold, [&] {
    return call->state == PendingCall::State::kDone || call->state == PendingCall::State::kAbandoned;
  });
  return call->state == PendingCall::State::kDone;
}

void UiThreadCaller::RunQueued(const std::shared_ptr<PendingCall>& call, std::unique_lock<std::mutex>& hold) {
  // A call that runs is finished even when the work's own nested event loop
  // closes the caller: its caller must not return while it runs.
  call->state = PendingCall::State::kRunning;
  hold.unlock();
  (*call->work)();
  hold.lock();
  call->state = PendingCall::State::kDone;
  waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), call), waiting_.end());
  call->changed.notify_all();
}

bool UiThreadCaller::ServeCallsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  // Short naps: done() may turn true without a call being queued.
  constexpr auto kNap = std::chrono::milliseconds(5);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    auto next = std::find_if(waiting_.begin(), waiting_.end(), [](const std::shared_ptr<PendingCall>& call) {
      return call->state == PendingCall::State::kQueued;
    });
    if (next != waiting_.end()) {
      RunQueued(std::shared_ptr<PendingCall>(*next), hold);
      continue;
    }
    // A call that runs already does so in a frame below this one (a box it
    // shows runs the loop that brought us here); it cannot end before we
    // return, so waiting for it would only wait out the limit.
    if (!waiting_.empty()) return false;
    hold.unlock();
    if (done()) return true;
    hold.lock();
    if (std::chrono::steady_clock::now() >= deadline) return false;
    queued_.wait_for(hold, kNap);
  }
}

void UiThreadCaller::Close() { CloseReleasing(/*runningToo=*/false); }

void UiThreadCaller::AbandonForAnEndThatNeverReturns() { CloseReleasing(/*runningToo=*/true); }

void UiThreadCaller::CloseReleasing(bool runningToo) {
  std::lock_guard<std::mutex> hold(lock_);
  closed_ = true;
  std::vector<std::shared_ptr<PendingCall>> running;
  for (const std::shared_ptr<PendingCall>& call : waiting_) {
    if (call->state == PendingCall::State::kRunning && !runningToo) {
      running.push_back(call);
      continue;
    }
    call->state = PendingCall::State::kAbandoned;
    call->changed.notify_all();
  }
  waiting_ = std::move(running);
}

}  // namespace ui::playlist
