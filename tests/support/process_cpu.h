#pragma once
// How much processor time the threads of a process take, read from /proc.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>

namespace testsupport {

struct ProcessCpu {
  double total = 0.0;                    // % of one core
  std::map<std::string, double> byName;  // % of one core, by thread name
  double busiestThread = 0.0;            // % of one core
  std::string busiestName;
};

// The process's threads' user and system time over the time, as shares of
// one core; a thread that ends meanwhile is left out.
ProcessCpu MeasureProcessCpu(pid_t pid, std::chrono::milliseconds time);

}  // namespace testsupport
