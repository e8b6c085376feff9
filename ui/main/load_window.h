#pragma once
// "Loading media file": the modal window that follows the media loader's job
// with a progress bar and lets the user cancel it. Opened by the main
// window's timer 840 while a job is pending; it closes itself within one
// tick of its timer 320 after the job ends. Modal for the whole program
// without a nested event loop, so the main window's timers (and the one that
// opened it) keep running.
#include <QDialog>

#include "ui/kit/timer_set.h"

class QProgressBar;
class QPushButton;

namespace ui {

class LoadJobStatus;

class LoadWindow : public QDialog {
 public:
  static constexpr int kProgressBarId = 1073;
  static constexpr int kCancelButtonId = 1086;
  static constexpr int kTimerId = 320;
  static constexpr int kTimerPeriodMs = 50;

  LoadWindow(LoadJobStatus& job, QWidget* owner);
  ~LoadWindow() override;

  void OnTimer(int timerId);
  // The Cancel button, Esc and the close box.
  void Cancel();

  QProgressBar* progressBar() const { return progress_; }
  QPushButton* cancelButton() const { return cancel_; }

  void done(int result) override;
  void reject() override { Cancel(); }

 protected:
  void moveEvent(QMoveEvent* event) override;

 private:
  void SavePosition();

  LoadJobStatus& job_;
  QProgressBar* progress_;
  QPushButton* cancel_;
  TimerSet timers_;
  bool saved_ = false;
};

// Opens the window unless it is open; returns at once.
void OpenLoadWindow(LoadJobStatus& job, QWidget* owner);
// The open loading window, or null.
LoadWindow* LoadWindowHandle();

}  // namespace ui
