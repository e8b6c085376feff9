#pragma once
// Mutexes for the locks that real-time threads share with ordinary ones.
// While a thread waits for one, its holder runs at the waiter's priority
// (PTHREAD_PRIO_INHERIT): the UI thread holding the engine's lock at normal
// priority on a busy machine would otherwise keep the real-time deck worker,
// and with it the sound, waiting for as long as the machine keeps the UI
// thread off the processor. Both meet the standard Lockable requirements, so
// std::lock_guard and std::unique_lock work with them.
#include <pthread.h>

namespace platform {

class PriorityInheritingMutex {
 public:
  PriorityInheritingMutex() : PriorityInheritingMutex(false) {}
  ~PriorityInheritingMutex();
  PriorityInheritingMutex(const PriorityInheritingMutex&) = delete;
  PriorityInheritingMutex& operator=(const PriorityInheritingMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();

 protected:
  explicit PriorityInheritingMutex(bool recursive);

 private:
  pthread_mutex_t mutex_;
};

// The same, for a lock its holder may take again.
class RecursivePriorityInheritingMutex : public PriorityInheritingMutex {
 public:
  RecursivePriorityInheritingMutex() : PriorityInheritingMutex(true) {}
};

}  // namespace platform
