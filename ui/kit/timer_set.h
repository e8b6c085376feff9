#pragma once
// Timers known by number, as a window keeps them: starting a running timer
// restarts it with the new period, killing a stopped one does nothing, and
// every tick reports the timer's number to one handler. Ticks come from the
// Qt event loop of the thread that owns the set (including nested loops).
#include <QObject>
#include <functional>
#include <map>

class QTimer;

namespace ui {

class TimerSet {
 public:
  using Handler = std::function<void(int timerId)>;

  explicit TimerSet(Handler handler);
  ~TimerSet();
  TimerSet(const TimerSet&) = delete;
  TimerSet& operator=(const TimerSet&) = delete;

  void Start(int timerId, int periodMs);
  void Kill(int timerId);
  void KillAll();
  bool IsRunning(int timerId) const;
  int Period(int timerId) const;  // 0 when not running

 private:
  Handler handler_;
  QObject owner_;  // parent of the timers, so that they die with the set
  std::map<int, QTimer*> timers_;
};

}  // namespace ui
