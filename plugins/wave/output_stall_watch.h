#pragma once
// Tells an output whose sound server is slow from one whose server is gone.
// Periods that stop coming say only that the device takes no sound for now:
// a server that is late with its first periods, that pauses, or whose
// plug-in waits out an underrun stops them for seconds and then goes on, as
// a server that died stops them for good. What tells the two apart is the
// plug-in's connection to its server: it stays open while the server lives.
#include <chrono>
#include <cstdint>

enum class ServerLink {
  kNone,       // the device has no server connection known to the watch
  kConnected,  // the server's end is still there
  kLost,       // the server closed its end: it has gone away
};

// A device without a server connection that takes no period for this long
// has stopped (a device gone, a driver that hangs).
inline constexpr std::chrono::milliseconds kStalledOutputLimit{1000};
// A server that keeps its connection but takes no period for this long is
// given up too: it hangs rather than pauses.
inline constexpr std::chrono::milliseconds kHungServerLimit{10000};

class OutputStallWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // The stream has just started with this period count; latency is the
  // stream's output latency in seconds, which lengthens the device's limit
  // where it is long.
  void Start(uint64_t periods, Clock::time_point now, double latencySeconds);
  // Whether the output has gone for good, from the period count now and the
  // state of the server connection.
  bool HasStopped(uint64_t periods, ServerLink link, Clock::time_point now);

 private:
  uint64_t periodsSeen_ = 0;
  Clock::time_point lastProgress_;
  Clock::duration deviceLimit_ = kStalledOutputLimit;
};
