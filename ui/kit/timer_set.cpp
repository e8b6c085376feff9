/*
 * Makes one QTimer per number at its first start and keeps it when stopped, so an entry in timers_
 * does not mean a running timer.
 */
#include "ui/kit/timer_set.h"

#include <QTimer>

namespace ui {

TimerSet::TimerSet(Handler handler) : handler_(std::move(handler)) {}

TimerSet::~TimerSet() { KillAll(); }

void TimerSet::Start(int timerId, int periodMs) {
  QTimer*& timer = timers_[timerId];
  if (!timer) {
    timer = new QTimer(&owner_);
    timer->setTimerType(Qt::PreciseTimer);
    // With owner_ as context the connection ends with the set, so the captured this is not used
    // after it.
    QObject::connect(timer, &QTimer::timeout, &owner_, [this, timerId] {
      // The handler may kill this very timer; only report ticks of running ones.
      if (IsRunning(timerId) && handler_) handler_(timerId);
    });
  }
  timer->start(periodMs);
}

void TimerSet::Kill(int timerId) {
  auto it = timers_.find(timerId);
  if (it == timers_.end()) return;
  it->second->stop();
}

void TimerSet::KillAll() {
  for (auto& entry : timers_) entry.second->stop();
}

bool TimerSet::IsRunning(int timerId) const {
  auto it = timers_.find(timerId);
  return it != timers_.end() && it->second->isActive();
}

// at() cannot throw here, as IsRunning has found the entry.
int TimerSet::Period(int timerId) const { return IsRunning(timerId) ? timers_.at(timerId)->interval() : 0; }

}  // namespace ui
