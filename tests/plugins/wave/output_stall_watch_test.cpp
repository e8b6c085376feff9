// A slow or paused sound server is waited for; a server gone, a server that
// hangs, and a device without a server that takes no sound are given up.
#include "wave/output_stall_watch.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = OutputStallWatch::Clock;

const Clock::time_point kStart = Clock::time_point() + 1000s;

struct Case {
  const char* name;
  ServerLink link;
  Clock::duration silentFor;  // since the start, no period has come
  bool stopped;
};

TEST(OutputStallWatch, TellsASlowServerFromALostOne) {
  const Case cases[] = {
      // A server late with its first periods, or paused for a few seconds.
      {"server late by 3 s", ServerLink::kConnected, 3s, false},
      {"server silent just under its limit", ServerLink::kConnected, kHungServerLimit, false},
      {"server that hangs", ServerLink::kConnected, kHungServerLimit + 1ms, true},
      {"server gone at once", ServerLink::kLost, 0s, true},
      {"server gone while silent", ServerLink::kLost, 300ms, true},
      {"device silent for a moment", ServerLink::kNone, 900ms, false},
      {"device silent for over a second", ServerLink::kNone, 1001ms, true},
  };
  for (const Case& c : cases) {
    OutputStallWatch watch;
    watch.Start(7, kStart, 0.035);
    EXPECT_EQ(watch.HasStopped(7, c.link, kStart + c.silentFor), c.stopped) << c.name;
  }
}

TEST(OutputStallWatch, EveryPeriodStartsTheClockAgain) {
  OutputStallWatch watch;
  watch.Start(0, kStart, 0.035);
  // Periods that come, however far apart, keep it going.
  EXPECT_FALSE(watch.HasStopped(1, ServerLink::kConnected, kStart + 8s));
  EXPECT_FALSE(watch.HasStopped(2, ServerLink::kConnected, kStart + 16s));
  EXPECT_FALSE(watch.HasStopped(2, ServerLink::kConnected, kStart + 16s + kHungServerLimit));
  EXPECT_TRUE(watch.HasStopped(2, ServerLink::kConnected, kStart + 16s + kHungServerLimit + 1ms));
  // A server gone is gone even while periods still come.
  OutputStallWatch busy;
  busy.Start(0, kStart, 0.035);
  EXPECT_TRUE(busy.HasStopped(500, ServerLink::kLost, kStart + 10ms));
}

TEST(OutputStallWatch, ALongDeviceLatencyLengthensTheDeviceLimit) {
  OutputStallWatch watch;
  watch.Start(0, kStart, 0.5);
  EXPECT_FALSE(watch.HasStopped(0, ServerLink::kNone, kStart + 1900ms));
  EXPECT_TRUE(watch.HasStopped(0, ServerLink::kNone, kStart + 2001ms));
}

}  // namespace
