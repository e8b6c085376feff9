#pragma once
// The file tasks of the program: the playlist's FileTasks with a target that
// reaches the running playlist panel on the UI thread, as the main window
// holds them. Made on the UI thread (with the App); destroying them releases
// every call still waiting for the UI and joins the thread.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "playlist/file_tasks.h"
#include "ui/kit/panel_interfaces.h"
#include "ui/playlist/ui_thread_call.h"

class QDialog;

namespace ui::playlist {

class ProgramFileTasks : public ui::FileTasksInterface {
 public:
  // readRow and readPlaylist as for ::playlist::FileTasks (tests pass fakes).
  explicit ProgramFileTasks(
      ::playlist::FileTasks::RowReader readRow = ::playlist::ReadRowCells,
      ::playlist::FileTasks::PlaylistReader readPlaylist = ::playlist::FileTasks::DefaultPlaylistReader());
  ~ProgramFileTasks() override;

  void Start(QWidget* owner) override;
  bool IsBusy() override;
  void RequestFileTask(ui::FileTaskKind kind, std::vector<std::string> paths) override;
  void FinishForExit() override;
  void AbandonForAnEndThatNeverReturns() override;

  ::playlist::FileTasks& Tasks() { return *tasks_; }
  UiThreadCaller& Caller() { return caller_; }

 private:
  class PanelTarget;
  UiThreadCaller caller_;
  QPointer<QWidget> owner_;
  std::unique_ptr<PanelTarget> target_;
  std::unique_ptr<::playlist::FileTasks> tasks_;
};

std::unique_ptr<ui::FileTasksInterface> CreateProgramFileTasks();
// The progress window over the App's file tasks, or null when they are not
// the program's.
QDialog* CreateFileTasksProgressWindow(ui::FileTasksInterface* tasks, QWidget* owner);

}  // namespace ui::playlist
