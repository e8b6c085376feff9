/*
 * Registers factories for the playlist's parts in the shared component table; nothing is built
 * until the main window's side calls them. The panel reaches the App only through the callbacks
 * that HostFor bundles. The progress and find factories read the file tasks and the panel from the
 * App when they are called, so they work with whatever it holds at that moment.
 */
#include "ui/main/install_playlist_panel.h"

#include <QWidget>
#include <memory>

#include "engine/prepare/media_loader.h"
#include "playlist/automatic_playlist.h"
#include "ui/kit/shell_open.h"
#include "ui/main/app_components.h"
#include "ui/main/app_record.h"
#include "ui/main/main_window.h"
#include "ui/playlist/find_window.h"
#include "ui/playlist/playlist_panel.h"
#include "ui/playlist/program_file_tasks.h"
#include "ui/windows/row_windows.h"

namespace ui {
namespace {

// The callbacks keep a reference to the App, which must therefore outlive every copy of the host.
playlist::PlaylistPanelHost HostFor(App& app) {
  playlist::PlaylistPanelHost host;
  host.flashStatus = [&app](const std::string& text) { app.FlashStatus(text); };
  // The title timer puts the product name back once the drag has ended.
  host.setMainWindowTitle = [&app](const std::string& title) {
    app.title = title;
    if (app.mainWindow) app.mainWindow->setWindowTitle(QString::fromStdString(title));
  };
  host.sendMainCommand = [&app](int commandId) { app.OnCommand(commandId); };
  host.loadTrack = [](const std::string& path, int deckIndex) {
    engine::TheMediaLoader().Load(path, deckIndex);
  };
  host.openFolder = [](const std::string& folder) { OpenWithDesktop(folder); };
  host.createRowWindows = [] { return CreateRowWindows(); };
  host.removeMissingFilesBehind = [&app](std::vector<std::string> paths) {
    // False tells the caller that no task was queued because there are no file tasks.
    if (!app.fileTasks) return false;
    app.fileTasks->RequestFileTask(FileTaskKind::RemoveMissingFiles, std::move(paths));
    return true;
  };
  host.saveAutomaticPlaylistBehind = [&app](::playlist::PlaylistRows rows) {
    // The new save is constructed before the previous one, if any, is destroyed by the assignment.
    app.automaticPlaylistSave = std::make_unique<::playlist::AutomaticPlaylistSave>(std::move(rows));
  };
  host.automaticPlaylistNotSaved = [&app](const std::string& path, const std::string& reason) {
    app.unsavedFiles.emplace_back(path, reason);
  };
  return host;
}

}  // namespace

void InstallPlaylistPanel() {
  Components().createFileTasks = [] { return playlist::CreateProgramFileTasks(); };
  Components().createFileTasksProgress = [](App& app, QWidget* owner) {
    return playlist::CreateFileTasksProgressWindow(app.fileTasks.get(), owner);
  };
  Components().createPlaylistPanel = [](App& app,
                                        QWidget* parent) -> std::unique_ptr<PlaylistPanelInterface> {
    return std::make_unique<playlist::PlaylistPanel>(parent, HostFor(app));
  };
  Components().createFind = [](App& app, QWidget* owner) -> QWidget* {
    // The cast gives null when there is no panel or it is of another type.
    return playlist::CreateFindWindow(dynamic_cast<playlist::PlaylistPanel*>(app.playlistPanel.get()), owner);
  };
}

}  // namespace ui
