// The Debug build's look at the C library's condition variable waits and
// mutex lock, for every library of the process: a library of its own, which
// only the program and its tests link, since a plug-in that took these
// definitions in would pass its own calls through them.
#include <dlfcn.h>
#include <pthread.h>

#include "platform/real_time_thread.h"
#include "real_time_mark.h"

#ifndef NDEBUG

// The C library's condition variable waits and mutex lock, seen for every
// library of the process: this program's definitions come first, and pass
// on to the next one (the C library's, or a sanitizer's in front of it).
namespace {

template <typename Call>
Call NextDefinition(const char* name, const char* version) {
  void* found = dlvsym(RTLD_NEXT, name, version);
  if (!found) found = dlsym(RTLD_NEXT, name);
  return reinterpret_cast<Call>(found);
}

// The C library's mark of a priority-inheriting mutex in the mutex's kind
// (its own name, PTHREAD_MUTEX_PRIO_INHERIT_NP, is not in its headers); the
// C library offers no other way to ask a mutex for its protocol.
constexpr int kPriorityInheritingKind = 32;

void CheckNoRealTimeWait() {
  const platform::RealTimeThread thread = platform::CurrentRealTimeThread();
  if (thread != platform::RealTimeThread::kNone)
    platform::RealTimeFault(thread, "waited on a condition variable");
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int pthread_cond_wait(pthread_cond_t* condition,
                                                                        pthread_mutex_t* mutex) {
  using Call = int (*)(pthread_cond_t*, pthread_mutex_t*);
  static const Call next = NextDefinition<Call>("pthread_cond_wait", "GLIBC_2.3.2");
  CheckNoRealTimeWait();
  return next(condition, mutex);
}

extern "C" __attribute__((visibility("default"))) int pthread_cond_timedwait(
    pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* deadline) {
  using Call = int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
  static const Call next = NextDefinition<Call>("pthread_cond_timedwait", "GLIBC_2.3.2");
  CheckNoRealTimeWait();
  return next(condition, mutex, deadline);
}

extern "C" __attribute__((visibility("default"))) int pthread_cond_clockwait(
    pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, const struct timespec* deadline) {
  using Call = int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*);
  static const Call next = NextDefinition<Call>("pthread_cond_clockwait", "GLIBC_2.30");
  CheckNoRealTimeWait();
  return next(condition, mutex, clock, deadline);
}

// A plain mutex's holder keeps its own priority, so a marked thread waiting
// for it waits as long as the system keeps the holder off the processor.
extern "C" __attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* mutex) {
  using Call = int (*)(pthread_mutex_t*);
  static const Call next = NextDefinition<Call>("pthread_mutex_lock", "GLIBC_2.2.5");
  const platform::RealTimeThread thread = platform::CurrentRealTimeThread();
  if (thread != platform::RealTimeThread::kNone && (mutex->__data.__kind & kPriorityInheritingKind) == 0)
    platform::RealTimeFault(thread, "took a lock not made for it");
  return next(mutex);
}

#endif
