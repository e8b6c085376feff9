// The lock's lift of a holder that a real-time thread waits for, its set-up
// on a system without priority inheritance, and the Debug build's checks of
// its use.
#include "platform/priority_inheriting_mutex.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "support/realtime_privilege.h"

namespace {

// While set, every priority-inheriting mutex is refused as the C library
// refuses it where the kernel lacks the futexes it needs.
std::atomic<bool> refusePriorityInheritance{false};

}  // namespace

// Stands in for the C library's, which it calls for everything else; the
// platform library is linked into this executable, so its calls come here.
extern "C" int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attributes) {
  using Init = int (*)(pthread_mutex_t*, const pthread_mutexattr_t*);
  static Init real = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "pthread_mutex_init"));
  int protocol = PTHREAD_PRIO_NONE;
  if (refusePriorityInheritance && attributes && pthread_mutexattr_getprotocol(attributes, &protocol) == 0 &&
      protocol == PTHREAD_PRIO_INHERIT)
    return ENOTSUP;
  return real(mutex, attributes);
}

namespace {

constexpr int kWaiterPriority = 10;

class ScopedNoPriorityInheritance {
 public:
  ScopedNoPriorityInheritance() { refusePriorityInheritance = true; }
  ~ScopedNoPriorityInheritance() { refusePriorityInheritance = false; }
};

template <typename Mutex>
void ExpectWorksAsALock(Mutex& mutex) {
  int counter = 0;
  std::thread other([&] {
    for (int i = 0; i < 10000; ++i) {
      std::lock_guard<Mutex> lock(mutex);
      ++counter;
    }
  });
  for (int i = 0; i < 10000; ++i) {
    std::lock_guard<Mutex> lock(mutex);
    ++counter;
  }
  other.join();
  EXPECT_EQ(counter, 20000);
  ASSERT_TRUE(mutex.try_lock());
  std::thread([&] { EXPECT_FALSE(mutex.try_lock()); }).join();
  mutex.unlock();
}

// The state of a thread of this process as the kernel shows it ("R", "S",
// ...); "" when the thread is gone.
std::string ThreadState(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name before it may hold blanks.
  const size_t afterName = text.rfind(')');
  if (afterName == std::string::npos) return "";
  std::istringstream fields(text.substr(afterName + 1));
  std::string state;
  fields >> state;
  return state;
}

// Why a real-time waiter cannot be had here, or "" when it can.
std::string WhyNoRealTimeWaiter() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
  pthread_mutex_t probe;
  const int initResult = pthread_mutex_init(&probe, &attributes);
  pthread_mutexattr_destroy(&attributes);
  if (initResult != 0) return "the system offers no priority-inheriting mutex";
  pthread_mutex_destroy(&probe);
  std::string why;
  std::thread([&] {
    const sched_param parameters{kWaiterPriority};
    const int result = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
    if (result != 0) why = std::string("SCHED_FIFO is refused here: ") + std::strerror(result);
  }).join();
  return why;
}

// A thread at normal priority takes the lock; a SCHED_FIFO thread then waits
// for it. While it waits, the holder must run at the waiter's priority: the
// kernel's effective priority shows the lift, while the holder's own policy
// stays as it was. Against a lock set up without inheritance
// (PTHREAD_PRIO_NONE) the holder stays at 120 and this fails.
template <typename Mutex>
void ExpectTheHolderLiftedByARealTimeWaiter() {
  Mutex mutex;
  std::atomic<pid_t> holderThread{0};
  std::atomic<bool> release{false};
  std::atomic<bool> waiterGotTheLock{false};
  std::thread holder([&] {
    std::lock_guard<Mutex> lock(mutex);
    holderThread = testsupport::CurrentThreadId();
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (holderThread == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int ownPriority = testsupport::EffectivePriorityOf(holderThread);
  EXPECT_GE(ownPriority, 100) << "the holder should start as an ordinary thread";

  std::atomic<pid_t> waiterThread{0};
  std::thread waiter([&] {
    waiterThread = testsupport::CurrentThreadId();
    const sched_param parameters{kWaiterPriority};
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) != 0) return;
    std::lock_guard<Mutex> lock(mutex);
    waiterGotTheLock = true;
  });
  // The kernel lifts the holder before the waiter goes to sleep on the lock.
  // The bounds only catch a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((waiterThread == 0 || ThreadState(waiterThread) != "S") &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int lifted = 99 - kWaiterPriority;
  const auto looked = std::chrono::steady_clock::now();
  int seen = ownPriority;
  while ((seen = testsupport::EffectivePriorityOf(holderThread)) != lifted &&
         std::chrono::steady_clock::now() < looked + std::chrono::seconds(2))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(seen, lifted) << "the holder was not lifted to the waiter's priority while it held the lock";
  EXPECT_FALSE(waiterGotTheLock);
  int policy = -1;
  sched_param ownParameters{};
  pthread_getschedparam(holder.native_handle(), &policy, &ownParameters);
  EXPECT_EQ(policy, SCHED_OTHER) << "a lift does not change the holder's own policy";

  release = true;
  holder.join();
  waiter.join();
  EXPECT_TRUE(waiterGotTheLock);
}

TEST(PriorityInheritingMutexSetUp, InheritsWhereTheSystemAllowsIt) {
  const std::string why = WhyNoRealTimeWaiter();
  if (!why.empty()) GTEST_SKIP() << why;
  {
    SCOPED_TRACE("plain");
    ExpectTheHolderLiftedByARealTimeWaiter<platform::PriorityInheritingMutex>();
  }
  {
    SCOPED_TRACE("recursive");
    ExpectTheHolderLiftedByARealTimeWaiter<platform::RecursivePriorityInheritingMutex>();
  }
  EXPECT_TRUE(platform::PriorityInheritingMutex().InheritsPriority());
}

TEST(PriorityInheritingMutexSetUp, IsAnOrdinaryLockWithoutPriorityInheritance) {
  ScopedNoPriorityInheritance refused;
  platform::PriorityInheritingMutex plain;
  platform::RecursivePriorityInheritingMutex recursive;
  EXPECT_FALSE(plain.InheritsPriority());
  EXPECT_FALSE(recursive.InheritsPriority());
  ExpectWorksAsALock(plain);
  ExpectWorksAsALock(recursive);
  std::lock_guard<platform::RecursivePriorityInheritingMutex> outer(recursive);
  std::lock_guard<platform::RecursivePriorityInheritingMutex> inner(recursive);
}

TEST(PriorityInheritingMutexChecks, RelockAndForeignReleaseEndTheDebugProgram) {
#ifdef NDEBUG
  GTEST_SKIP() << "the release build checks nothing";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        platform::PriorityInheritingMutex mutex;
        mutex.lock();
        mutex.lock();
      },
      "lock fault: a lock taken again by its holder");
  EXPECT_DEATH(
      {
        platform::PriorityInheritingMutex mutex;
        mutex.unlock();
      },
      "lock fault: a lock released by a thread that does not hold it");
}

}  // namespace
