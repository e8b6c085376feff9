/*
 * Measures how much processor time a process uses over a while by reading the tick counters of its
 * threads in /proc twice, before and after a sleep. MeasureProcessCpu turns the differences into
 * percentages, where 100 is one processor kept busy, so the total of several threads can go above
 * it.
 */
#include "support/process_cpu.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <utility>

#include "support/temp_dir.h"

namespace testsupport {

namespace {

// Processor ticks (user and system) of each thread, by thread id, with names.
std::map<pid_t, std::pair<std::string, long long>> TicksOf(pid_t pid) {
  std::map<pid_t, std::pair<std::string, long long>> ticks;
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    const std::string stat = ReadFileBytes(task.path().string() + "/stat");
    const size_t open = stat.find('(');
    // The name may itself hold spaces and brackets, so it runs from the first ( to the last ), and
    // the fields are counted from there.
    const size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > stat.size()) continue;
    // After the name: state (field 3) ... utime (14), stime (15).
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long used = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
      if (i >= 14) used += std::atoll(field.c_str());
    ticks[std::atoi(task.path().filename().c_str())] = {stat.substr(open + 1, close - open - 1), used};
  }
  return ticks;
}

}  // namespace

ProcessCpu MeasureProcessCpu(pid_t pid, std::chrono::milliseconds time) {
  const auto before = TicksOf(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(time);
  const auto after = TicksOf(pid);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  ProcessCpu cpu;
  // A thread born during the sleep counts from 0, and one that has ended by the second reading is
  // left out.
  for (const auto& [tid, named] : after) {
    const auto old = before.find(tid);
    const long long used = named.second - (old == before.end() ? 0 : old->second.second);
    // 50 ticks at 100 a second over 2 seconds give 100 * 50 / 100 / 2 = 25.
    const double share = 100.0 * used / tick / wall;
    cpu.total += share;
    cpu.byName[named.first] += share;
    if (share > cpu.busiestThread) {
      cpu.busiestThread = share;
      cpu.busiestName = named.first;
    }
  }
  return cpu;
}

}  // namespace testsupport
