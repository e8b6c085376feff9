#include "engine/global_state_lock.h"

#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

const bool kRecordHolds = std::getenv("BRANSOMELLE_LOCK_HOLDS") != nullptr;

struct LongestHold {
  long threadId = 0;
  char name[16] = {};
  int64_t nanoseconds = 0;
  Clock::time_point at;  // when it ended
};

// The threads that take the lock are few; more than this share the last row.
constexpr size_t kMaxThreads = 32;

struct HoldTable {
  const Clock::time_point start = Clock::now();
  std::mutex mutex;
  std::array<LongestHold, kMaxThreads> rows{};
  size_t used = 0;

  void Record(int64_t nanoseconds) {
    const long threadId = static_cast<long>(syscall(SYS_gettid));
    std::lock_guard<std::mutex> guard(mutex);
    size_t row = 0;
    while (row < used && rows[row].threadId != threadId) ++row;
    if (row == used) {
      if (used < kMaxThreads) ++used;
      row = used - 1;
      rows[row].threadId = threadId;
    }
    if (nanoseconds <= rows[row].nanoseconds) return;
    rows[row].nanoseconds = nanoseconds;
    rows[row].at = Clock::now();
    prctl(PR_GET_NAME, rows[row].name);
  }

  ~HoldTable() {
    if (!kRecordHolds) return;
    std::lock_guard<std::mutex> guard(mutex);
    const auto seconds = [this](Clock::time_point t) {
      return std::chrono::duration<double>(t - start).count();
    };
    for (size_t row = 0; row < used; ++row)
      std::fprintf(stderr,
                   "GlobalStateLock longest hold: %.3f ms by thread %ld (%s)%s, ended %.1f s of %.1f s\n",
                   rows[row].nanoseconds / 1.0e6, rows[row].threadId, rows[row].name,
                   rows[row].threadId == static_cast<long>(getpid()) ? ", the UI thread" : "",
                   seconds(rows[row].at), seconds(Clock::now()));
  }
};

HoldTable& Holds() {
  static HoldTable table;
  return table;
}

thread_local int t_depth = 0;
thread_local Clock::time_point t_since;

void Entered() {
  if (t_depth++ == 0) t_since = Clock::now();
}

void Leaving() {
  if (--t_depth != 0) return;
  Holds().Record(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t_since).count());
}

}  // namespace

void GlobalStateMutex::lock() {
  RecursivePriorityInheritingMutex::lock();
  if (kRecordHolds) Entered();
}

bool GlobalStateMutex::try_lock() {
  if (!RecursivePriorityInheritingMutex::try_lock()) return false;
  if (kRecordHolds) Entered();
  return true;
}

void GlobalStateMutex::unlock() {
  // Timed up to here: the table's own lock is taken with the lock still held,
  // which only a benchmark run pays for.
  if (kRecordHolds) Leaving();
  RecursivePriorityInheritingMutex::unlock();
}

GlobalStateMutex& GlobalStateLock() {
  // Constructed on first use, before any thread but the main one exists, and
  // never destroyed: threads that outlive static destruction can still use it.
  static GlobalStateMutex* lock = new GlobalStateMutex(platform::RealTimeLockUse::kDeckWorker);
  if (kRecordHolds) Holds();  // made first, so that it goes after the last use at exit
  return *lock;
}

}  // namespace engine
