#include "ui/playlist/program_file_tasks.h"

#include "platform/message_service.h"
#include "ui/playlist/file_tasks_progress_window.h"
#include "ui/playlist/playlist_panel.h"

namespace ui::playlist {

// Every call runs on the UI thread and finds the panel there, so the panel
// can come and go while the tasks run.
class ProgramFileTasks::PanelTarget : public ::playlist::FileTaskTarget {
 public:
  PanelTarget(UiThreadCaller& caller, const QPointer<QWidget>& owner) : caller_(caller), owner_(owner) {}

  bool ClearPlaylist() override {
    return OnPanel([](PlaylistPanel& panel) { panel.Clear(); });
  }
  bool SetRedraw(bool on) override {
    return OnPanel([on](PlaylistPanel& panel) { panel.SetRedraw(on); });
  }
  bool AppendRows(::playlist::PlaylistRows& rows) override {
    return OnPanel([&rows](PlaylistPanel& panel) { panel.AppendRows(rows); });
  }
  bool RemoveRowsWithPaths(const std::vector<std::string>& paths) override {
    return OnPanel([&paths](PlaylistPanel& panel) { panel.RemoveRowsWithPaths(paths); });
  }
  bool ReportLoadFailure(const std::string& path) override {
    const std::string text = ::playlist::LoadFailureText(path);
    return caller_.Call([&] {
      platform::ShowMessage(text, "Bransomelle error", platform::MessageButtons::Ok, owner_.data());
    });
  }

 private:
  template <typename Work>
  bool OnPanel(const Work& work) {
    bool reached = false;
    const bool ran = caller_.Call([&] {
      if (PlaylistPanel* panel = ThePlaylistPanel()) {
        work(*panel);
        reached = true;
      }
    });
    return ran && reached;
  }

  UiThreadCaller& caller_;
  const QPointer<QWidget>& owner_;
};

ProgramFileTasks::ProgramFileTasks(::playlist::FileTasks::RowReader readRow,
                                   ::playlist::FileTasks::PlaylistReader readPlaylist)
    : target_(std::make_unique<PanelTarget>(caller_, owner_)),
      tasks_(std::make_unique<::playlist::FileTasks>(*target_, std::move(readRow), std::move(readPlaylist))) {
}

ProgramFileTasks::~ProgramFileTasks() {
  // Calls still waiting for the UI fail now, so the join below always ends.
  caller_.Close();
  tasks_->Stop();
}

void ProgramFileTasks::Start(QWidget* owner) {
  owner_ = owner;
  tasks_->Start();
}

bool ProgramFileTasks::IsBusy() { return tasks_->IsBusy(); }

void ProgramFileTasks::FinishForExit() {
  // The task stops after the file in progress; its last rows still reach the
  // panel here, which is what the panel then saves. A file that does not
  // come back from its read (a lost network share) holds the exit no longer
  // than the limit: the rows it would have added are left out.
  constexpr auto kExitWait = std::chrono::milliseconds(2000);
  tasks_->RequestStop();
  caller_.ServeCallsUntil([this] { return tasks_->HasEnded(); }, kExitWait);
}

// FinishForExit has asked the thread to stop already.
void ProgramFileTasks::AbandonForAnEndThatNeverReturns() { caller_.AbandonForAnEndThatNeverReturns(); }

void ProgramFileTasks::RequestFileTask(ui::FileTaskKind kind, std::vector<std::string> paths) {
  ::playlist::FileTaskKind task = ::playlist::FileTaskKind::kOpenFolder;
  switch (kind) {
    case ui::FileTaskKind::OpenFolder:
      task = ::playlist::FileTaskKind::kOpenFolder;
      break;
    case ui::FileTaskKind::OpenFiles:
      task = ::playlist::FileTaskKind::kOpenFiles;
      break;
    case ui::FileTaskKind::AddFolder:
      task = ::playlist::FileTaskKind::kAddFolder;
      break;
    case ui::FileTaskKind::AddFiles:
      task = ::playlist::FileTaskKind::kAddFiles;
      break;
    case ui::FileTaskKind::LoadPlaylists:
      task = ::playlist::FileTaskKind::kLoadPlaylists;
      break;
    case ui::FileTaskKind::RemoveMissingFiles:
      task = ::playlist::FileTaskKind::kRemoveMissingFiles;
      break;
  }
  tasks_->RequestFileTask(task, std::move(paths));
}

std::unique_ptr<ui::FileTasksInterface> CreateProgramFileTasks() {
  return std::make_unique<ProgramFileTasks>();
}

QDialog* CreateFileTasksProgressWindow(ui::FileTasksInterface* tasks, QWidget* owner) {
  auto* program = dynamic_cast<ProgramFileTasks*>(tasks);
  return program ? new FileTasksProgressWindow(program->Tasks(), owner) : nullptr;
}

}  // namespace ui::playlist
