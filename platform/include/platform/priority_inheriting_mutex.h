#pragma once
// Mutexes for the locks that real-time threads share with ordinary ones.
// While a thread waits for one, its holder runs at the waiter's priority
// (PTHREAD_PRIO_INHERIT): the UI thread holding the engine's lock at normal
// priority on a busy machine would otherwise keep the real-time deck worker,
// and with it the sound, waiting for as long as the machine keeps the UI
// thread off the processor. Where the system offers no priority inheritance
// the lock is an ordinary one and works as such. Both meet the standard
// Lockable requirements, so std::lock_guard and std::unique_lock work with
// them.
//
// Each lock says which real-time threads may take it (real_time_thread.h);
// in the Debug build a marked thread that takes a lock not made for it ends
// the program, and so does a thread that takes a plain lock it already holds
// or releases one it does not hold (the Debug build's plain lock is of the
// error-checking kind, where the release build's would wait for ever).
#include <pthread.h>

#include "platform/real_time_thread.h"

namespace platform {

class PriorityInheritingMutex {
 public:
  explicit PriorityInheritingMutex(RealTimeLockUse use = RealTimeLockUse::kNoRealTimeThread)
      : PriorityInheritingMutex(false, use) {}
  ~PriorityInheritingMutex();
  PriorityInheritingMutex(const PriorityInheritingMutex&) = delete;
  PriorityInheritingMutex& operator=(const PriorityInheritingMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();

  // Whether the system gave this lock priority inheritance.
  bool InheritsPriority() const { return inheritsPriority_; }
  // For a pthread condition variable's wait, which must unlock and relock
  // the mutex itself.
  pthread_mutex_t* native_handle() { return &mutex_; }

 protected:
  PriorityInheritingMutex(bool recursive, RealTimeLockUse use);

 private:
  pthread_mutex_t mutex_;
  RealTimeLockUse use_;
  bool inheritsPriority_ = false;
};

// The same, for a lock its holder may take again.
class RecursivePriorityInheritingMutex : public PriorityInheritingMutex {
 public:
  explicit RecursivePriorityInheritingMutex(RealTimeLockUse use = RealTimeLockUse::kNoRealTimeThread)
      : PriorityInheritingMutex(true, use) {}
};

}  // namespace platform
