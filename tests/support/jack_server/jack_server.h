#pragma once
// A JACK server of a test's own (jackd with its dummy backend, under a name
// nobody else uses), and what a test asks of it: its ports, its clients, a
// recording of what a client plays.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace testsupport {

class JackServer {
 public:
  // realTime runs jackd with -R, where the system allows it (root may): its
  // clients, jack_rec included, then keep time on a busy machine, so that a
  // gap in a recording is the program's.
  JackServer(std::string name, int periodFrames, bool realTime = false);
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  // Empty once the server answers, else the reason it could not start (a
  // reason to skip the test). May be called again after Kill.
  std::string Start();
  // Ends the server with the signal and waits for it. A server ended by
  // SIGKILL leaves its entry in JACK's machine-wide table of at most eight
  // servers, which only a server of the same name reclaims: the destructor
  // starts it again and ends it in order, unless Start already did.
  void Kill(int signal);
  const std::string& name() const { return name_; }
  // The log of the last start.
  std::string Log() const;

  // Every port's full name, as jack_lsp lists them; empty when the server
  // does not answer.
  std::vector<std::string> Ports() const;
  std::vector<std::string> PortsOf(const std::string& clientPrefix) const;
  // Whether a client of exactly this name is registered (ports or not).
  bool HasClient(const std::string& clientName) const;
  // Stops the server with SIGSTOP, and lets it go on with SIGCONT: a server
  // that stalls and comes back. The destructor lets a stopped server go on.
  void Pause();
  void Resume();
  // Pause, the time, Resume.
  void Stall(std::chrono::milliseconds time);
  // Records the ports for about the time with jack_rec: the 16-bit samples,
  // interleaved in the order of the ports; empty when nothing was recorded.
  std::vector<int16_t> Record(const std::vector<std::string>& ports, double seconds) const;
  // The largest sample magnitude of such a recording (0 .. 1), or -1 when
  // nothing was recorded.
  double RecordPeak(const std::vector<std::string>& ports, double seconds) const;

 private:
  std::vector<std::string> Environment() const;

  std::string name_;
  int periodFrames_;
  bool realTime_;
  std::string logPath_;
  std::string recordingPath_;
  Child server_;
  bool leftStaleEntry_ = false;
  bool paused_ = false;
};

// The largest magnitude of the samples (0 .. 1), or -1 when there are none.
double PeakOf(const std::vector<int16_t>& samples);

// Whether the recording holds a stretch of at least minimumFrames frames that
// is the same block of periodFrames frames over and over and is not silence:
// a device that plays its last buffer without end.
bool HoldsARepeatedBlock(const std::vector<int16_t>& samples, int channels, int periodFrames,
                         int minimumFrames);

// "sound-" with the test process's id, a random part and a count, so that
// servers of runs at the same time never meet.
std::string UniqueJackServerName();

}  // namespace testsupport
