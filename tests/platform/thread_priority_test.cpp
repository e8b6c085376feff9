// Real-time scheduling where the system grants it, normal scheduling where it
// does not, and locks whose holder is lifted to the priority of a real-time
// waiter.
#include "platform/thread_priority.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/priority_inheriting_mutex.h"
#include "support/realtime_privilege.h"

namespace {

using testsupport::Scheduling;

struct Granted {
  int answer;
  Scheduling scheduling;
};

Granted AskOnAThreadOfItsOwn(int priority) {
  Granted granted{};
  std::thread asker([&granted, priority] {
    granted.answer = platform::RequestRealTimeScheduling(priority);
    granted.scheduling = testsupport::SchedulingOfCurrentThread();
  });
  asker.join();
  return granted;
}

TEST(RealTimeScheduling, IsGrantedUpToWhatTheSystemAllowsAndRefusedSilently) {
  struct Case {
    const char* who;
    int rtprioLimit;  // -1: root's own privilege
    int asked;
    int expected;  // 0: normal scheduling
  } const cases[] = {
      {"a privileged process", -1, 10, 10},
      {"a user whose limit is above the ask", 20, 10, 10},
      {"a user whose limit is below the ask", 5, 10, 5},
      {"a user without a real-time limit", 0, 10, 0},
  };
  for (const Case& c : cases) {
    Granted granted{};
    const auto ask = [&] { granted = AskOnAThreadOfItsOwn(c.asked); };
    if (!testsupport::RunWithRealTimeLimit(c.rtprioLimit, c.asked, ask)) continue;  // not possible here
    EXPECT_EQ(granted.answer, c.expected) << c.who;
    EXPECT_EQ(granted.scheduling.policy, c.expected ? SCHED_FIFO : SCHED_OTHER) << c.who;
    EXPECT_EQ(granted.scheduling.priority, c.expected) << c.who;
  }
}

template <typename Mutex>
void ExpectHolderLiftedToTheWaitersPriority() {
  constexpr int kWaiterPriority = 10;
  if (!testsupport::RealTimeSchedulingAllowed(kWaiterPriority))
    GTEST_SKIP() << "real-time scheduling refused";
  Mutex mutex;
  std::atomic<pid_t> holder{0};
  std::atomic<bool> release{false};
  std::thread holding([&] {
    std::lock_guard<Mutex> hold(mutex);
    holder = testsupport::CurrentThreadId();
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!holder) std::this_thread::yield();
  const int before = testsupport::EffectivePriorityOf(holder);

  std::atomic<bool> waiting{false};
  std::thread waiter([&] {
    platform::RequestRealTimeScheduling(kWaiterPriority);
    waiting = true;
    std::lock_guard<Mutex> wait(mutex);
  });
  while (!waiting) std::this_thread::yield();
  int during = before;
  for (int i = 0; i < 5000 && during == before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    during = testsupport::EffectivePriorityOf(holder);
  }
  release = true;
  holding.join();
  waiter.join();

  EXPECT_EQ(before, 120);  // an ordinary thread at nice 0
  EXPECT_EQ(during, 99 - kWaiterPriority);
}

TEST(PriorityInheritingMutex, LiftsItsHolderToTheWaitersPriority) {
  ExpectHolderLiftedToTheWaitersPriority<platform::PriorityInheritingMutex>();
}

TEST(PriorityInheritingMutex, RecursiveOneLiftsItsHolderTooAndMayBeTakenAgain) {
  platform::RecursivePriorityInheritingMutex mutex;
  {
    std::lock_guard<platform::RecursivePriorityInheritingMutex> outer(mutex);
    std::lock_guard<platform::RecursivePriorityInheritingMutex> inner(mutex);
    std::thread other([&mutex] { EXPECT_FALSE(mutex.try_lock()); });
    other.join();
  }
  EXPECT_TRUE(mutex.try_lock());
  mutex.unlock();
  ExpectHolderLiftedToTheWaitersPriority<platform::RecursivePriorityInheritingMutex>();
}

}  // namespace
