#pragma once
// Pieces the sound benchmarks share: the silences of a recording, busy loops
// that keep every core busy, the machine's load average, and starting deck A
// on JACK.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/jack_server/jack_server.h"

namespace bench {

struct Silence {
  double at = 0.0;  // seconds into the recording
  double milliseconds = 0.0;
};

// Runs of shortestMs or more of silence in interleaved stereo 16-bit samples
// at rate. A sample within 1 of 0 is silent: the mixer's silence is 0.
std::vector<Silence> SilencesIn(const std::vector<int16_t>& samples, int rate, double shortestMs = 10.0);

// Shell loops that spin until the object goes, when they are killed and
// reaped.
class BusyLoops {
 public:
  explicit BusyLoops(int count);

 private:
  std::vector<testsupport::Child> loops_;
};

// The load averages over 1, 5 and 15 minutes.
std::string LoadAverage();

struct RealTimeThread {
  int threadId;
  std::string name;
  int priority;
};
// The process's threads under real-time (FIFO) scheduling.
std::vector<RealTimeThread> RealTimeThreadsOf(pid_t pid);

// Whether the program's two JACK ports carry sound over half a second.
bool ProgramHeardOn(const testsupport::JackServer& jack);

// Presses D in the main window on display until the program's JACK ports
// carry sound, at most three times: D toggles play, so it is pressed again
// only while nothing is heard (a press as the loading window goes may reach
// no window).
bool PlayDeckAUntilHeard(const testsupport::JackServer& jack, const std::string& display);

}  // namespace bench
