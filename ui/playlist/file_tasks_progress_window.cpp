/*
 * Shows how far the file tasks have come by polling them on a timer rather than being notified.
 * Each tick takes one progress snapshot and updates the label and the bar from it. Cancelling only
 * passes the request to the tasks; closing is left to the code that opened the window.
 */
#include "ui/playlist/file_tasks_progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "ui/kit/control_id.h"
#include "ui/kit/dialog_units.h"
#include "ui/kit/popup_frame.h"
#include "ui/kit/window_settings.h"

namespace ui::playlist {

// The tasks are held by reference and must outlive the window.
FileTasksProgressWindow::FileTasksProgressWindow(::playlist::FileTasks& tasks, QWidget* owner)
    : QDialog(owner), tasks_(tasks) {
  ui::UsePopupFrame(this);
  setObjectName(QStringLiteral("file_tasks_superhost"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("File progress"));
  setFont(DialogFont());
  setFixedSize(DialogUnitsToPixels(QSize(245, 32)));
  text_ = new QLabel(QStringLiteral("Preparing..."), this);
  ui::SetControlId(text_, kFileProgressTextControlId);
  text_->setGeometry(DialogUnitsToPixels(QRect(4, 4, 237, 8)));
  bar_ = new QProgressBar(this);
  ui::SetControlId(bar_, kFileProgressBarControlId);
  bar_->setGeometry(DialogUnitsToPixels(QRect(4, 14, 237, 14)));
  bar_->setTextVisible(false);
  bar_->setRange(0, 100);
  bar_->setValue(0);

  move(ui::ReadSetting(ui::kWindowSection, "file_prog_wnd_x", 0),
       ui::ReadSetting(ui::kWindowSection, "file_prog_wnd_y", 50));
  timer_.setInterval(kFileProgressTimerMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  timer_.start();
}

FileTasksProgressWindow::~FileTasksProgressWindow() {
  timer_.stop();
  // Saved in the destructor, so the position is kept whichever way the window is deleted.
  ui::WriteWindowPosition(ui::kWindowSection, "file_prog_wnd_x", "file_prog_wnd_y", pos());
}

void FileTasksProgressWindow::OnTimer() {
  const ::playlist::FileTasksProgress progress = tasks_.Progress();
  // While a folder is scanned the bar waits: the count of files still grows.
  const int percent = ::playlist::FileTasksPercent(progress);
  // A negative percentage is ignored, and a lower one changes nothing: after 40, a reading of 25
  // leaves the bar at 40.
  if (percent >= 0) highestPercent_ = std::max(highestPercent_, percent);
  // Stays empty, and so clears the label, when no folder is being scanned and no file is current.
  QString text;
  if (progress.scanning)
    text = QStringLiteral("Preparing...");
  else if (progress.hasCurrent)
    text =
        QString::fromUtf8(progress.currentName.data(), static_cast<qsizetype>(progress.currentName.size()));
  text_->setText(text);
  bar_->setRange(0, 100);
  if (highestPercent_ != 0) bar_->setValue(highestPercent_);
}

// QDialog::reject is not called, as it would close the window while the task is still running.
void FileTasksProgressWindow::reject() {
  // The task stops at its next step and the main window then closes this.
  tasks_.Cancel();
}

}  // namespace ui::playlist
