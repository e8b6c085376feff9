#include "platform/priority_inheriting_mutex.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

[[noreturn]] void MutexFault(const char* what) {
  const char* parts[] = {"lock fault: ", what, "\n"};
  for (const char* part : parts) {
    const ssize_t ignored = write(STDERR_FILENO, part, std::strlen(part));
    (void)ignored;
  }
  std::abort();
}

int PlainKind() {
#ifdef NDEBUG
  return PTHREAD_MUTEX_NORMAL;
#else
  return PTHREAD_MUTEX_ERRORCHECK;
#endif
}

}  // namespace

PriorityInheritingMutex::PriorityInheritingMutex(bool recursive, RealTimeLockUse use) : use_(use) {
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0 ||
      pthread_mutexattr_settype(&attributes, recursive ? PTHREAD_MUTEX_RECURSIVE : PlainKind()) != 0)
    MutexFault("cannot set up a mutex");
  inheritsPriority_ = pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT) == 0;
  int result = pthread_mutex_init(&mutex_, &attributes);
  if (result != 0 && inheritsPriority_) {
    // The C library refuses priority inheritance where the kernel lacks it:
    // an ordinary lock still keeps the data safe.
    inheritsPriority_ = false;
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
    result = pthread_mutex_init(&mutex_, &attributes);
  }
  pthread_mutexattr_destroy(&attributes);
  if (result != 0) MutexFault("cannot create a mutex");
}

PriorityInheritingMutex::~PriorityInheritingMutex() { pthread_mutex_destroy(&mutex_); }

// Programmer errors, fatal in the Debug build. Only its error-checking kind
// answers a relock (with EDEADLK); the release build's plain lock waits for
// ever instead.
void PriorityInheritingMutex::lock() {
  CheckRealTimeLockUse(use_);
  [[maybe_unused]] const int result = pthread_mutex_lock(&mutex_);
#ifndef NDEBUG
  if (result != 0) MutexFault("a lock taken again by its holder, or a broken mutex");
#endif
}

bool PriorityInheritingMutex::try_lock() {
  CheckRealTimeLockUse(use_);
  return pthread_mutex_trylock(&mutex_) == 0;
}

void PriorityInheritingMutex::unlock() {
  [[maybe_unused]] const int result = pthread_mutex_unlock(&mutex_);
#ifndef NDEBUG
  if (result != 0) MutexFault("a lock released by a thread that does not hold it");
#endif
}

}  // namespace platform
