#pragma once
// Scheduling of the threads that keep the sound going. Real-time scheduling
// (SCHED_FIFO) is granted to root, to a process with CAP_SYS_NICE, and up to
// RLIMIT_RTPRIO to everyone else (Debian gives the "audio" group 95 once the
// jackd2 package's limits are switched on); elsewhere it is refused and the
// thread runs on as it was.
#include <pthread.h>
#include <sys/types.h>

namespace platform {

// Puts thread under SCHED_FIFO at priority, or, where that is refused, at the
// highest lower priority that RLIMIT_RTPRIO allows. Returns the priority the
// thread now has, or 0 when real-time scheduling was refused and nothing
// changed. Never blocks.
int RequestRealTimeScheduling(pthread_t thread, int priority);
inline int RequestRealTimeScheduling(int priority) {
  return RequestRealTimeScheduling(pthread_self(), priority);
}

// Tells, in one line on standard error, that the named thread runs at
// normal priority because the system refused it real-time priority
// priorityAsked, with the limit it allows (RLIMIT_RTPRIO), and where the
// README says how to raise it. The caller tells it once per start of the
// audio system.
void ReportRealTimeRefusal(const char* threadName, int priorityAsked);

// Puts the calling thread back under normal scheduling (SCHED_OTHER), which
// every thread may do; its nice value stays.
void UseNormalScheduling();

// Lowers the calling thread's nice value by one step, which puts it one step
// above normal priority; false (and nothing changed) where the system
// refuses, as it does for an ordinary user.
bool LowerCurrentThreadNice();

// The calling thread's task id, asked of the kernel once per thread.
pid_t CurrentThreadId();
// The real-time priority of a thread of this process (its task id): its
// SCHED_FIFO or SCHED_RR priority, 0 under normal scheduling, -1 when there
// is no such thread.
int RealTimePriorityOf(pid_t threadId);

// Names the calling thread, or another thread of the process, for ps and
// debuggers (at most 15 characters are kept).
void NameCurrentThread(const char* name);
void NameThread(pthread_t thread, const char* name);

}  // namespace platform
