#include "platform/priority_inheriting_mutex.h"

#include <cassert>

namespace platform {

PriorityInheritingMutex::PriorityInheritingMutex(bool recursive) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
  // Supported by every Linux kernel and C library the program runs on; a
  // system without it keeps an ordinary mutex.
  pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
  pthread_mutex_init(&mutex_, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

PriorityInheritingMutex::~PriorityInheritingMutex() { pthread_mutex_destroy(&mutex_); }

void PriorityInheritingMutex::lock() {
  [[maybe_unused]] const int result = pthread_mutex_lock(&mutex_);
  assert(result == 0 && "a lock taken twice by its holder, or a broken mutex");
}

bool PriorityInheritingMutex::try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }

void PriorityInheritingMutex::unlock() { pthread_mutex_unlock(&mutex_); }

}  // namespace platform
