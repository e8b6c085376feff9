#pragma once
// Asks a top-level window whether its program still answers, the way a
// window manager does: a _NET_WM_PING client message every interval, timed
// until the program echoes it to the root window. A round trip over about
// 250 ms is a freeze the user sees. The program's echo reaches only the
// client that redirects the root window, so the pinger stands in for a window
// manager (mapping and configuring windows as they ask) and cannot run beside
// one.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct PingReport {
  int sent = 0;
  int answered = 0;
  // One entry per ping in sending order; a ping never answered counts from
  // its sending to the end of the run.
  std::vector<double> roundTripsMs;
  // When each ping was sent, in ms from the start of the run.
  std::vector<double> sentAtMs;
  double LongestMs() const;
};

class WindowPinger {
 public:
  WindowPinger() = default;
  ~WindowPinger();
  WindowPinger(const WindowPinger&) = delete;
  WindowPinger& operator=(const WindowPinger&) = delete;

  // Connects to the X display (":N") and takes the root window's redirect;
  // empty on success, else the reason.
  std::string Connect(const std::string& display);
  // Pings window every interval for duration, then waits up to grace for
  // the last echoes.
  PingReport Run(uint32_t window, std::chrono::milliseconds interval, std::chrono::milliseconds duration,
                 std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

 private:
  struct Connection;
  Connection* connection_ = nullptr;
};

}  // namespace testsupport
