#pragma once
// The file tasks' progress window: "Preparing..." while a folder is scanned,
// then the name of the file being added and a bar that never moves back.
// Escape and the close box cancel the task; the window stays until the main
// window closes it once the task has ended. It keeps its place in the
// settings ("file_prog_wnd_x", "file_prog_wnd_y").
#include <QDialog>
#include <QTimer>

#include "playlist/file_tasks.h"

class QLabel;
class QProgressBar;

namespace ui::playlist {

inline constexpr int kFileProgressTextControlId = 1094;
inline constexpr int kFileProgressBarControlId = 1073;
inline constexpr int kFileProgressTimerId = 1200;
inline constexpr int kFileProgressTimerMs = 50;

class FileTasksProgressWindow : public QDialog {
 public:
  // Deletes itself when closed.
  FileTasksProgressWindow(::playlist::FileTasks& tasks, QWidget* owner);
  // Writes its position.
  ~FileTasksProgressWindow() override;

  // One tick of timer 1200.
  void OnTimer();
  int HighestPercent() const { return highestPercent_; }
  // The cancel command (Escape, the close box).
  void reject() override;

 private:
  ::playlist::FileTasks& tasks_;
  QLabel* text_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QTimer timer_;
  int highestPercent_ = 0;
};

}  // namespace ui::playlist
