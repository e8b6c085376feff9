/*
 * Shows the progress of a load job by polling it on a timer, and closes once the job is no longer
 * pending. Closing by the timer and by Cancel both go through done, which saves the position and
 * schedules deletion. The position and the pointer to the open window sit in a static state shared
 * by successive windows, which also keeps a second one from opening.
 */
#include "ui/main/load_window.h"

#include <QMoveEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <string>

#include "platform/display_connection.h"
#include "platform/ini_file.h"
#include "pluginhost/program_state.h"
#include "ui/kit/dialog_units.h"
#include "ui/kit/popup_frame.h"
#include "ui/kit/window_placement.h"
#include "ui/main/engine_control.h"

namespace ui {
namespace {

constexpr const char* kSection = "preferences";
constexpr const char* kKeyX = "load_wnd_x";
constexpr const char* kKeyY = "load_wnd_y";
constexpr int kDefaultPosition = 50;

// The window's state outlives the window: the last known position as text
// (empty until the window has moved in this run) and the open window.
struct LoadWindowState {
  QPointer<LoadWindow> window;
  std::string xText;
  std::string yText;
};

LoadWindowState& State() {
  static LoadWindowState state;
  return state;
}

}  // namespace

LoadWindow::LoadWindow(LoadJobStatus& job, QWidget* owner)
    : QDialog(owner), job_(job), timers_([this](int id) { OnTimer(id); }) {
  State().window = this;
  setObjectName("load_superhost");
  setWindowTitle("Loading media file");
  setFont(DialogFont());
  UsePopupFrame(this);
  setFixedSize(DialogUnitsToPixels(QSize(245, 22)));

  progress_ = new QProgressBar(this);
  progress_->setObjectName(QString::number(kProgressBarId));
  progress_->setGeometry(DialogUnitsToPixels(QRect(4, 4, 181, 14)));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);

  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName(QString::number(kCancelButtonId));
  cancel_->setGeometry(DialogUnitsToPixels(QRect(191, 4, 50, 14)));
  connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });

  int x = kDefaultPosition, y = kDefaultPosition;
  // Without settings the window starts at 50, 50; the placement below then fits it to the screens
  // present now.
  if (IniFile* settings = program::Settings()) {
    x = settings->ReadInt(kSection, kKeyX, kDefaultPosition);
    y = settings->ReadInt(kSection, kKeyY, kDefaultPosition);
  }
  move(PlaceOnCurrentScreens(QRect(QPoint(x, y), size())).topLeft());
  timers_.Start(kTimerId, kTimerPeriodMs);
}

LoadWindow::~LoadWindow() { SavePosition(); }

void LoadWindow::OnTimer(int timerId) {
  if (timerId != kTimerId) return;
  progress_->setRange(0, 100);
  if (!job_.IsPending()) {
    done(0);
    return;
  }
  progress_->setValue(job_.Percent());
}

void LoadWindow::Cancel() {
  if (job_.IsPending()) job_.Cancel();
  // SavePosition clears this pointer, so a repeated Cancel does not close the window twice.
  if (State().window) done(0);
}

void LoadWindow::done(int result) {
  QDialog::done(result);
  SavePosition();
  // Deletion waits for the event loop, because done is called from the window's own timer and
  // button handlers.
  deleteLater();
}

void LoadWindow::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  State().xText = std::to_string(pos().x());
  State().yText = std::to_string(pos().y());
}

void LoadWindow::SavePosition() {
  // Both done and the destructor come here; the flag lets only the first call write and stop the
  // timer.
  if (saved_) return;
  saved_ = true;
  timers_.Kill(kTimerId);
  IniFile* settings = program::Settings();
  // Where a client cannot know its position (Wayland), the one saved where
  // it could is kept.
  if (settings && platform::WindowPositionsKnown()) {
    settings->WriteString(kSection, kKeyX, State().xText.c_str());
    settings->WriteString(kSection, kKeyY, State().yText.c_str());
  }
  // Clearing the pointer now lets a new window open before this one is deleted.
  if (State().window == this) State().window = nullptr;
}

void OpenLoadWindow(LoadJobStatus& job, QWidget* owner) {
  if (State().window) return;
  auto* window = new LoadWindow(job, owner);
  // Modality must be set before the window is shown to take effect.
  window->setWindowModality(Qt::ApplicationModal);
  window->show();
}

LoadWindow* LoadWindowHandle() { return State().window; }

}  // namespace ui
