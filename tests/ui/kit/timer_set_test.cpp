/*
 * Runs a TimerSet on the real Qt event loop and follows two timers through start, restart and
 * kill. Ticks arrive only while the test pumps events, so each wait is a loop around
 * processEvents.
 */
#include "ui/kit/timer_set.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <vector>

namespace ui {
namespace {

void RunEventsFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(TimerSet, ReportsTicksByNumberUntilKilled) {
  std::vector<int> ticks;
  TimerSet timers([&](int id) {
    ticks.push_back(id);
    if (id == 7) timers.Kill(7);  // a handler may kill its own timer
  });
  timers.Start(7, 5);
  timers.Start(9, 5);
  EXPECT_TRUE(timers.IsRunning(9));
  EXPECT_EQ(timers.Period(9), 5);
  timers.Start(9, 10);  // restarting takes the new period
  EXPECT_EQ(timers.Period(9), 10);
  // Waits for two ticks of timer 9 instead of a fixed time; the two-second limit ends the loop if
  // they never come, and the counts below then fail.
  QElapsedTimer clock;
  clock.start();
  while (std::count(ticks.begin(), ticks.end(), 9) < 2 && clock.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 7), 1);
  EXPECT_GE(std::count(ticks.begin(), ticks.end(), 9), 2);
  timers.Kill(9);
  timers.Kill(12345);  // never started: nothing
  EXPECT_FALSE(timers.IsRunning(9));
  EXPECT_EQ(timers.Period(9), 0);
  const size_t before = ticks.size();
  // 30 ms is three periods of timer 9, long enough for a timer that survived Kill to add a tick.
  RunEventsFor(30);
  EXPECT_EQ(ticks.size(), before);
}

}  // namespace
}  // namespace ui
