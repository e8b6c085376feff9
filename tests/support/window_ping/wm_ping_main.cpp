// wm_ping WINDOW [INTERVAL_MS [DURATION_MS]]: pings a window on $DISPLAY with
// _NET_WM_PING and prints the round trips, for runs of the program by hand.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/window_ping/window_pinger.h"

// Returns 2 without a window argument, 1 when the connection fails, and 0 after a run, however
// slow the answers were.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wm_ping WINDOW [INTERVAL_MS [DURATION_MS]]\n");
    return 2;
  }
  // Base 0 accepts a window id in decimal or, with 0x, in hexadecimal, so ids can be pasted as X
  // tools print them.
  const uint32_t window = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 0));
  const int intervalMs = argc > 2 ? std::atoi(argv[2]) : 50;
  const int durationMs = argc > 3 ? std::atoi(argv[3]) : 10000;
  const char* display = std::getenv("DISPLAY");
  testsupport::WindowPinger pinger;
  const std::string error = pinger.Connect(display ? display : "");
  if (!error.empty()) {
    std::fprintf(stderr, "wm_ping: %s\n", error.c_str());
    return 1;
  }
  const testsupport::PingReport report =
      pinger.Run(window, std::chrono::milliseconds(intervalMs), std::chrono::milliseconds(durationMs));
  int over250 = 0;
  for (size_t i = 0; i < report.roundTripsMs.size(); ++i) {
    // Includes pings that were never answered, if they had waited that long when the run ended.
    if (report.roundTripsMs[i] > 250.0) ++over250;
    std::printf("ping %zu at %.1f ms: %.1f ms\n", i, report.sentAtMs[i], report.roundTripsMs[i]);
  }
  std::printf("sent %d answered %d longest %.1f ms over 250 ms: %d\n", report.sent, report.answered,
              report.LongestMs(), over250);
  return 0;
}
