/*
 * Judges an output by whether its period count changes between calls: Start sets the baseline, and
 * each change HasStopped sees restarts the clock.
 */
#include "wave/output_stall_watch.h"

#include <algorithm>

void OutputStallWatch::Start(uint64_t periods, Clock::time_point now, double latencySeconds) {
  periodsSeen_ = periods;
  lastProgress_ = now;
  // Four latencies, but at least 1 s: 0.5 s of latency gives 2 s.
  deviceLimit_ = std::max<Clock::duration>(
      kStalledOutputLimit,
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(4 * latencySeconds)));
}

bool OutputStallWatch::HasStopped(uint64_t periods, ServerLink link, Clock::time_point now) {
  if (link == ServerLink::kLost) return true;
  if (periods != periodsSeen_) {
    periodsSeen_ = periods;
    lastProgress_ = now;
    return false;
  }
  const Clock::duration limit =
      link == ServerLink::kConnected ? Clock::duration(kHungServerLimit) : deviceLimit_;
  return now - lastProgress_ > limit;
}
