/*
 * Moves threads between real-time and normal scheduling, reads their priority back and names them,
 * through pthread calls and Linux's per-thread ids. A request for real-time priority tries the
 * wanted value first and then the process's own limit, and its result tells the caller which one
 * was granted, with 0 for neither.
 */
#include "platform/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

bool SetFifo(pthread_t thread, int priority) {
  sched_param parameters{};
  parameters.sched_priority = priority;
  return pthread_setschedparam(thread, SCHED_FIFO, &parameters) == 0;
}

// The highest real-time priority an unprivileged process may take.
int RealTimeLimit() {
  rlimit limit{};
  // An unlimited process gains nothing from a second try at a lower priority, so it counts as
  // having no limit to fall back on.
  if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 99));
}

}  // namespace

int RequestRealTimeScheduling(pthread_t thread, int priority) {
  priority = std::clamp(priority, sched_get_priority_min(SCHED_FIFO), sched_get_priority_max(SCHED_FIFO));
  if (SetFifo(thread, priority)) return priority;
  const int limit = RealTimeLimit();
  // With 80 asked and a limit of 20, the first try fails and 20 is tried; a limit of 90 would not
  // explain the refusal, so 0 is returned.
  if (limit >= 1 && limit < priority && SetFifo(thread, limit)) return limit;
  return 0;
}

void ReportRealTimeRefusal(const char* threadName, int priorityAsked) {
  rlimit limit{};
  char limitText[32] = "unknown";
  if (getrlimit(RLIMIT_RTPRIO, &limit) == 0) {
    if (limit.rlim_cur == RLIM_INFINITY) {
      std::snprintf(limitText, sizeof limitText, "unlimited");
    } else {
      std::snprintf(limitText, sizeof limitText, "%llu", static_cast<unsigned long long>(limit.rlim_cur));
    }
  }
  std::fprintf(stderr,
               "Bransomelle: the %s thread runs at normal priority: the system refused it real-time priority "
               "%d (its limit, ulimit -r, is %s); see \"Real-time priority, for sound that never drops out\" "
               "in README.md\n",
               threadName, priorityAsked, limitText);
}

void UseNormalScheduling() {
  sched_param parameters{};
  parameters.sched_priority = 0;
  pthread_setschedparam(pthread_self(), SCHED_OTHER, &parameters);
}

bool LowerCurrentThreadNice() {
  // The nice value belongs to the thread (its task id) on Linux, so this
  // changes the calling thread alone.
  const id_t threadId = static_cast<id_t>(CurrentThreadId());
  // A nice value of -1 is valid, so only errno, cleared beforehand, tells it from a failure.
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, threadId);
  if (current == -1 && errno != 0) return false;
  return setpriority(PRIO_PROCESS, threadId, current - 1) == 0;
}

pid_t CurrentThreadId() {
  thread_local pid_t threadId = 0;
  if (threadId == 0) threadId = static_cast<pid_t>(syscall(SYS_gettid));
  return threadId;
}

int RealTimePriorityOf(pid_t threadId) {
  // The system takes id 0 as the calling thread, so it is turned away here. -1 means unknown, 0 a
  // policy other than FIFO or round-robin.
  if (threadId <= 0) return -1;
  const int policy = sched_getscheduler(threadId);
  if (policy < 0) return -1;
  if (policy != SCHED_FIFO && policy != SCHED_RR) return 0;
  sched_param parameters{};
  if (sched_getparam(threadId, &parameters) != 0) return -1;
  return parameters.sched_priority;
}

void NameThread(pthread_t thread, const char* name) {
  // Linux refuses a name longer than 15 bytes and its terminator, so a longer one is cut; the
  // zeroed array ends it.
  char kept[16] = {};
  for (int i = 0; i < 15 && name[i]; ++i) kept[i] = name[i];
  pthread_setname_np(thread, kept);
}

void NameCurrentThread(const char* name) { NameThread(pthread_self(), name); }

}  // namespace platform
