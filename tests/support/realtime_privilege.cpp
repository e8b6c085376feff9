/*
 * Reads how the kernel schedules threads, and runs test bodies or whole programs under a chosen
 * real-time limit. Within the process the limit is shared by all threads and has to be restored,
 * while the capability is dropped on a short-lived thread and goes with it. Child programs get the
 * same restriction through a wrapped command line.
 */
#include "support/realtime_privilege.h"

#include <dirent.h>
#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

namespace {

// Drops CAP_SYS_NICE from the calling thread's effective and permitted sets;
// capabilities belong to the thread on Linux, and the threads it starts
// inherit them.
void DropSysNiceFromThisThread() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return;
  // Version 3 spreads the capability bits over two 32-bit elements; CAP_SYS_NICE is 23, so it is
  // bit 23 of element 0.
  const unsigned index = CAP_TO_INDEX(CAP_SYS_NICE);
  data[index].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
  // A capability left in the permitted set could be made effective again.
  data[index].permitted &= ~CAP_TO_MASK(CAP_SYS_NICE);
  syscall(SYS_capset, &header, data);
}

}  // namespace

Scheduling SchedulingOf(pid_t threadId) {
  Scheduling scheduling;
  // Both fields stay or become -1 when the thread does not exist.
  scheduling.policy = sched_getscheduler(threadId);
  sched_param parameters{};
  if (sched_getparam(threadId, &parameters) == 0) scheduling.priority = parameters.sched_priority;
  return scheduling;
}

pid_t CurrentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

Scheduling SchedulingOfCurrentThread() { return SchedulingOf(CurrentThreadId()); }

std::vector<pid_t> ThreadsNamed(const std::string& name) {
  std::vector<pid_t> threads;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return threads;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string threadName;
    std::getline(comm, threadName);
    // The kernel keeps at most 15 characters of a thread's name, so a longer one never matches.
    if (threadName == name) threads.push_back(static_cast<pid_t>(std::stoi(entry->d_name)));
  }
  closedir(tasks);
  return threads;
}

int EffectivePriorityOf(pid_t threadId) {
  std::ifstream stat("/proc/self/task/" + std::to_string(threadId) + "/stat");
  std::string line;
  std::getline(stat, line);
  // Field 18 of stat, counted after the name in parentheses (which may hold
  // blanks), is the priority the kernel schedules by, shown as prio - 100.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  // Field 3 is the first after the name, and the loop stops with field 18 in hand. A SCHED_FIFO
  // thread of priority 10 shows -11 there, which gives 89, that is 99 - 10.
  for (int number = 3; number <= 18 && fields >> field; ++number) {
  }
  return std::stoi(field) + 100;
}

bool RealTimeSchedulingAllowed(int priority) {
  bool allowed = false;
  // Tried on a thread of its own, so the caller's scheduling stays as it was.
  std::thread probe([&allowed, priority] {
    sched_param parameters{};
    parameters.sched_priority = priority;
    allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0;
  });
  probe.join();
  return allowed;
}

bool RunAsOrdinaryUser(int rtprioLimit, const std::function<void()>& body) {
  rlimit saved{};
  if (getrlimit(RLIMIT_RTPRIO, &saved) != 0) return false;
  rlimit wanted = saved;
  wanted.rlim_cur = static_cast<rlim_t>(rtprioLimit);
  // Raising the hard limit takes privilege; without it setrlimit fails and body does not run. It
  // is never lowered here, since an ordinary process could not raise it again.
  if (wanted.rlim_max != RLIM_INFINITY && wanted.rlim_max < wanted.rlim_cur)
    wanted.rlim_max = wanted.rlim_cur;
  if (setrlimit(RLIMIT_RTPRIO, &wanted) != 0) return false;
  // The thread cannot regain the capability, so the caller's own thread must not drop it. The join
  // keeps the limit in place until body returns.
  std::thread ordinary([&body] {
    DropSysNiceFromThisThread();
    body();
  });
  ordinary.join();
  setrlimit(RLIMIT_RTPRIO, &saved);
  return true;
}

bool RunWithRealTimeLimit(int rtprioLimit, int priority, const std::function<void()>& body) {
  if (rtprioLimit >= 0) return RunAsOrdinaryUser(rtprioLimit, body);
  if (!RealTimeSchedulingAllowed(priority)) return false;
  body();
  return true;
}

std::vector<std::string> WithoutRealTimeScheduling(std::vector<std::string> argv) {
  // 0:0 sets the soft and the hard limit, so the program cannot raise its soft limit again.
  std::vector<std::string> wrapped = {"/usr/bin/prlimit", "--rtprio=0:0", "--"};
  // Only a process that holds CAP_SETPCAP may shrink its bounding set.
  if (geteuid() == 0) wrapped.insert(wrapped.begin(), {"/usr/bin/setpriv", "--bounding-set=-sys_nice", "--"});
  // Under root setpriv comes first, then prlimit, then the program; each "--" keeps the arguments
  // after it from being read as the tool's own options.
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

std::vector<RealTimeLimitCase> RealTimeLimitCases(int priority) {
  // Priority 10 gives the expected values 10, 10, 9 and 0. The second row holds only for
  // priorities up to 95.
  return {{"a privileged process", -1, priority},
          {"a user in the audio group (limit 95)", 95, priority},
          {"a user whose limit is below the priority asked", priority - 1, priority - 1},
          {"a user without a real-time limit", 0, 0}};
}

}  // namespace testsupport
