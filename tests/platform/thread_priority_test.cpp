// Real-time scheduling where the system grants it, normal scheduling where it
// does not, and a recursive lock taken again by its holder. The lift of a
// lock's holder by a real-time waiter is shown in
// priority_inheriting_mutex_test.cpp.
#include "platform/thread_priority.h"

#include <gtest/gtest.h>
#include <sched.h>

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

TEST(PriorityInheritingMutex, RecursiveOneMayBeTakenAgainByItsHolder) {
  platform::RecursivePriorityInheritingMutex mutex;
  {
    std::lock_guard<platform::RecursivePriorityInheritingMutex> outer(mutex);
    std::lock_guard<platform::RecursivePriorityInheritingMutex> inner(mutex);
    std::thread other([&mutex] { EXPECT_FALSE(mutex.try_lock()); });
    other.join();
  }
  EXPECT_TRUE(mutex.try_lock());
  mutex.unlock();
}

}  // namespace
