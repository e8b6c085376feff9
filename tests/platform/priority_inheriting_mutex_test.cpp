// The lock's set-up on a system without priority inheritance, and the Debug
// build's checks of its use.
#include "platform/priority_inheriting_mutex.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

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

TEST(PriorityInheritingMutexSetUp, InheritsWhereTheSystemAllowsIt) {
  platform::PriorityInheritingMutex plain;
  platform::RecursivePriorityInheritingMutex recursive;
  EXPECT_TRUE(plain.InheritsPriority());
  EXPECT_TRUE(recursive.InheritsPriority());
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
