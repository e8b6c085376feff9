#pragma once
// Real-time scheduling as the tests see it. Root may always schedule a thread
// real-time (CAP_SYS_NICE); an ordinary user only up to RLIMIT_RTPRIO, which
// is 0 unless the user is in a group with a raised limit. These helpers show
// the program both worlds from one test process, and keep programs whose
// output device does not pace them (the null ALSA device plays as fast as it
// is fed) from spinning at real-time priority beside the other tests.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct Scheduling {
  int policy = -1;  // SCHED_OTHER, SCHED_FIFO, ...
  int priority = -1;
};

// The scheduling of a thread of this process (its task id).
Scheduling SchedulingOf(pid_t threadId);
Scheduling SchedulingOfCurrentThread();
pid_t CurrentThreadId();
// The task ids of this process's threads of that name.
std::vector<pid_t> ThreadsNamed(const std::string& name);
// The kernel's effective priority of a thread, priority inheritance
// included: 120 + nice for normal threads, 99 - priority for real-time ones.
int EffectivePriorityOf(pid_t threadId);

// Whether this process may put a thread under SCHED_FIFO at priority.
bool RealTimeSchedulingAllowed(int priority);

// Runs body on a thread of its own that lacks CAP_SYS_NICE, as an ordinary
// user's thread does, while RLIMIT_RTPRIO's soft limit is rtprioLimit; the
// threads body starts inherit that. The limit is restored afterwards. False,
// with body not run, where the limit cannot be set so.
bool RunAsOrdinaryUser(int rtprioLimit, const std::function<void()>& body);

// The two above for a table of cases: rtprioLimit below 0 runs body on the
// calling thread where this process may take real-time priority (as root
// may), else as an ordinary user with that limit. False when the case cannot
// run here.
bool RunWithRealTimeLimit(int rtprioLimit, int priority, const std::function<void()>& body);

// The users a thread asking for real-time priority meets, with the priority
// it gets (0: normal scheduling): root, a user in the audio group (limit 95),
// a user whose limit is below the priority asked, and one with no limit.
struct RealTimeLimitCase {
  std::string who;
  int rtprioLimit;  // -1: root's own privilege
  int expected;
};
std::vector<RealTimeLimitCase> RealTimeLimitCases(int priority);

// argv run through util-linux so that the program may not use real-time
// scheduling: RLIMIT_RTPRIO 0 and, under root, no CAP_SYS_NICE. The program
// keeps the process id it is started with.
std::vector<std::string> WithoutRealTimeScheduling(std::vector<std::string> argv);

}  // namespace testsupport
