// The commands of menu 155.
#include <QWidget>

#include "platform/message_service.h"
#include "pluginhost/program_state.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/shell_open.h"
#include "ui/main/app_record.h"
#include "ui/main/command_ids.h"
#include "ui/main/engine_control.h"
#include "ui/main/main_window.h"
#include "ui/main/version_info.h"

using namespace ui;

namespace {

// Turns a command identifier, sent by the menu, the window's close box or a key binding, into one
// operation of the program. App::OnCommand picks it; the helpers before it do the commands that
// need a dialog or a window first. Paths chosen for opening, adding or loading go to the file
// tasks, while saving calls the playlist panel directly. The file tasks and the panel can be null,
// so they are tested before use and the command then does nothing.
const std::vector<FileFilter>& MediaFilters() {
  // Built on the first call and kept for the run, so the returned reference stays valid.
  static const std::vector<FileFilter> filters = {
      {"All supported media files", "*.flac;*.mp3"},
      {"FLAC files (*.FLAC)", "*.flac"},
      {"MPEG audio files (*.MP3)", "*.mp3"},
      {"All files (*.*)", "*.*"},
  };
  return filters;
}

const std::vector<FileFilter>& PlaylistFilters() {
  static const std::vector<FileFilter> filters = {
      {"All supported playlists", "*.bpl"},
      {"Bransomelle playlists (*.BPL)", "*.bpl"},
      {"All files (*.*)", "*.*"},
  };
  return filters;
}

// Has no combined entry as PlaylistFilters does: the list starts with the one format that matches
// the default extension bpl.
const std::vector<FileFilter>& SavePlaylistFilters() {
  static const std::vector<FileFilter> filters = {
      {"Bransomelle playlists (*.BPL)", "*.bpl"},
      {"All files (*.*)", "*.*"},
  };
  return filters;
}

// A modeless window: focused when open, else made with the main window as
// owner and shown.
void OpenModeless(App& app, WindowRecord& record, const AppComponents::WindowFactory& factory) {
  // A QPointer, which turns null by itself when the window is deleted; the next command then makes
  // a new one.
  if (record.window) {
    record.window->activateWindow();
    record.window->raise();
    record.window->setFocus();
    return;
  }
  // Calling an empty std::function would throw.
  if (!factory) return;
  record.window = factory(app, app.mainWindow);
  // A factory that returns null leaves the record empty, so the next command tries again.
  if (record.window) record.window->show();
}

void RequestFolder(App& app, const char* title, FileTaskKind kind) {
  std::optional<std::string> folder = Dialogs().ChooseFolder(app.mainWindow, title);
  // No folder chosen ends the command with nothing requested.
  if (!folder || !app.fileTasks) return;
  // The file tasks take a list of paths, so the folder goes as a list of one.
  app.fileTasks->RequestFileTask(kind, {*folder});
}

// Serves opening, adding and loading alike: the callers differ in title, filters, extension and
// kind. The extension is given without its dot, as in "mp3".
void RequestFiles(App& app, const char* title, const std::vector<FileFilter>& filters, const char* extension,
                  FileTaskKind kind) {
  OpenFilesRequest request;
  request.title = title;
  request.filters = filters;
  request.defaultExtension = extension;
  request.allowMultiple = true;
  std::vector<std::string> files = Dialogs().ChooseOpenFiles(app.mainWindow, request);
  // An empty list means that nothing was chosen; a request is made for at least one path.
  if (files.empty() || !app.fileTasks) return;
  app.fileTasks->RequestFileTask(kind, std::move(files));
}

void SavePlaylist(App& app) {
  SaveFileRequest request;
  request.title = "Save playlist";
  request.filters = SavePlaylistFilters();
  request.defaultExtension = "bpl";
  std::optional<std::string> path = Dialogs().ChooseSaveFile(app.mainWindow, request);
  if (!path || !app.playlistPanel) return;
  // Filled by the panel when the save fails, and shown to the user with the path.
  std::string reason;
  // The previous file stays whole; the user must know the new one is not there.
  if (!app.playlistPanel->SavePlaylist(*path, &reason))
    platform::ShowSaveFailure(*path, reason, app.mainWindow.data());
}

void OpenPreferences(App& app) {
  // Tested before the decks: choosing the command again while the window is open must neither ask
  // about playback nor stop it.
  if (app.preferencesWindow.window()) {
    app.preferencesWindow.Open(app.mainWindow);  // only focused
    return;
  }
  // The engine is used without a null test, so it must be set before this command can run.
  if (app.engine->IsAnyDeckBusy()) {
    const platform::MessageAnswer answer =
        platform::ShowMessage("Do you want to stop playback?", "Preferences", platform::MessageButtons::YesNo,
                              app.mainWindow.data());
    // Any answer but Yes leaves the decks playing and the window unopened.
    if (answer != platform::MessageAnswer::Yes) return;
    app.engine->StopBothDecks();
  }
  app.preferencesWindow.Open(app.mainWindow);
}

}  // namespace

void App::OnCommand(int commandId) {
  // DestroyMainWindowNow sets destroying before it frees anything, so a command that arrives
  // during the shut-down cannot reach parts already gone.
  if (!mainWindow || destroying) return;
  // Null while the engine starts, since the panel is made later; a preferences command arriving
  // then still works.
  PlaylistPanelInterface* playlist = playlistPanel.get();
  // Takes a panel method without arguments or result and calls it when there is a panel.
  auto onPlaylist = [playlist](void (PlaylistPanelInterface::*operation)()) {
    if (playlist) (playlist->*operation)();
  };
  switch (commandId) {
    case cmd::kOpenFolder:
      return RequestFolder(*this, "Open folder", FileTaskKind::OpenFolder);
    case cmd::kAddFolder:
      return RequestFolder(*this, "Add folder", FileTaskKind::AddFolder);
    case cmd::kOpenFiles:
      return RequestFiles(*this, "Open files", MediaFilters(), "mp3", FileTaskKind::OpenFiles);
    case cmd::kAddFiles:
      return RequestFiles(*this, "Add files", MediaFilters(), "mp3", FileTaskKind::AddFiles);
    case cmd::kLoadPlaylist:
      return RequestFiles(*this, "Load playlist", PlaylistFilters(), "bpl", FileTaskKind::LoadPlaylists);
    case cmd::kSavePlaylist:
      return SavePlaylist(*this);
    case cmd::kExit:
      // Queues the destruction instead of doing it here, because this command may come from a
      // handler of the very window that is to be deleted.
      return RequestDestroyMainWindow();
    case cmd::kFind:
      return OpenModeless(*this, findDialog, Components().createFind);
    case cmd::kCut:
      return onPlaylist(&PlaylistPanelInterface::CutSelected);
    case cmd::kCopy:
      return onPlaylist(&PlaylistPanelInterface::CopySelected);
    case cmd::kPaste:
      return onPlaylist(&PlaylistPanelInterface::PasteClipboard);
    case cmd::kSort:
      return onPlaylist(&PlaylistPanelInterface::ShowSortMenu);
    case cmd::kReversePlaylist:
      return onPlaylist(&PlaylistPanelInterface::Reverse);
    case cmd::kRandomizePlaylist:
      return onPlaylist(&PlaylistPanelInterface::Randomize);
    case cmd::kSelectAll:
      return onPlaylist(&PlaylistPanelInterface::SelectAll);
    case cmd::kSelectNone:
      return onPlaylist(&PlaylistPanelInterface::SelectNone);
    case cmd::kInvertSelection:
      return onPlaylist(&PlaylistPanelInterface::InvertSelection);
    case cmd::kRemoveSelected:
      return onPlaylist(&PlaylistPanelInterface::RemoveSelected);
    case cmd::kCropSelected:
      return onPlaylist(&PlaylistPanelInterface::CropSelected);
    case cmd::kClearPlaylist:
      return onPlaylist(&PlaylistPanelInterface::Clear);
    case cmd::kRemoveMissingFiles:
      return onPlaylist(&PlaylistPanelInterface::RemoveMissingFiles);
    case cmd::kRemoveDuplicateEntries:
      return onPlaylist(&PlaylistPanelInterface::RemoveDuplicateEntries);
    case cmd::kMoveSelectedUp:
      return onPlaylist(&PlaylistPanelInterface::MoveSelectedUp);
    case cmd::kMoveSelectedDown:
      return onPlaylist(&PlaylistPanelInterface::MoveSelectedDown);
    case cmd::kPreferences:
      return OpenPreferences(*this);
    case cmd::kDocumentation:
      // The two parts are joined as they stand, so the folder must end with its separator.
      return OpenWithDesktop(program::ProgramFolder() + "documentation.txt");
    case cmd::kAbout:
      return aboutWindow.Open(mainWindow);
    case cmd::kChangelog:
      return changelogWindow.Open(mainWindow);
    case cmd::kVersion:
      platform::ShowMessage(VersionDetailsText(), "Version details", platform::MessageButtons::Ok,
                            mainWindow.data());
      return;
    case cmd::kWebsite:
      return OpenWithDesktop(WebsiteAddress());
    case cmd::kLicense:
      return licenseWindow.Open(mainWindow);
    default:
      return;
  }
}
