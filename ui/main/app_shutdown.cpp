// The App's share of the main window's end: its destruction with the whole
// shut-down order, run from the event loop outside every modal loop.
#include <QCoreApplication>
#include <QTimer>
#include <cstddef>
#include <cstdio>

#include "platform/display_connection.h"
#include "platform/ini_file.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "pluginhost/program_state.h"
#include "ui/keys/key_event_filter.h"
#include "ui/kit/modal_windows.h"
#include "ui/main/app_record.h"
#include "ui/main/app_window.h"
#include "ui/main/engine_control.h"
#include "ui/main/main_window.h"

using namespace ui;

namespace {

constexpr int kModalLoopPollMs = 10;

// A dialog owned by the main window lives in the frame that runs its modal
// loop; destroying the main window from inside that loop would delete it
// under that frame. So the destruction waits until every such loop has
// returned.
void DestroyOutsideModalLoops(App& app) {
  if (!app.mainWindow || app.destroying) return;
  if (IsModalLoopRunning()) {
    QTimer::singleShot(kModalLoopPollMs, app.mainWindow, [&app] { DestroyOutsideModalLoops(app); });
    return;
  }
  app.DestroyMainWindowNow();
}

}  // namespace

void App::RequestDestroyMainWindow() {
  if (!mainWindow || destroying) return;
  // The end is decided: a running file task ends now, with its rows read so
  // far in the playlist. Its progress window is modal and would hold the
  // destruction until the task had run to its end.
  if (fileTasks) fileTasks->FinishForExit();
  QMetaObject::invokeMethod(
      mainWindow, [this] { DestroyOutsideModalLoops(*this); }, Qt::QueuedConnection);
}

namespace {

void WriteGeometry(const char* key, int value) {
  if (IniFile* settings = program::Settings()) settings->WriteIniInt(key, value, kGeometrySection);
}

void WriteMainWindowGeometry(App& app) {
  MainWindow* window = app.mainWindow;
  if (!window->isMaximized() && !window->isMinimized() && !window->isFullScreen()) {
    app.OnMove();
  } else if (window->normalGeometry().isValid() && !window->normalGeometry().isEmpty()) {
    const QRect normal = window->normalGeometry();
    app.x = normal.x();
    app.y = normal.y();
    app.w = normal.width();
    app.h = normal.height();
  }
  // Where a client cannot know its position (Wayland), the one saved where
  // it could is kept.
  if (platform::WindowPositionsKnown()) {
    WriteGeometry("main_wnd_x", app.x);
    WriteGeometry("main_wnd_y", app.y);
  }
  WriteGeometry("main_wnd_w", app.w);
  WriteGeometry("main_wnd_h", app.h);
  WriteGeometry("main_wnd_maximized", window->isMaximized() ? 1 : 0);
}

// The start told the user that nothing would be saved in the settings
// folder; one of its files failing while the folder still fails the same way
// repeats that. A failure the start did not foresee (the folder turned
// read-only or full during the run) is news and is named.
bool NamedAtStart(const std::string& path) {
  const int named = program::SettingsFolderErrorNamedAtStart();
  const std::string& folder = program::SettingsFolder();
  return named != 0 && !folder.empty() && path.rfind(folder, 0) == 0 &&
         platform::FolderWriteError(folder) == named;
}

}  // namespace

void App::DestroyMainWindowNow() {
  if (!mainWindow || destroying) return;
  destroying = true;
  MainWindow* window = mainWindow;
  // A write the disk refused during the run is still owed: the flush below
  // tries it once more, and what fails then is told at the end.
  IniFile* settings = program::Settings();

  // The windows the main window owns go first and run their own clean-up
  // (their geometry, their threads), as they would with their owner.
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) delete child;
  }
  // Once more for the ends that come without that request (the display
  // went, the loop ended): the rows a running task has read so far reach
  // the playlist, which saves them below.
  if (fileTasks) fileTasks->FinishForExit();

  // 1. The timers.
  timers.KillAll();
  // 2. The geometry: the normal rectangle, whatever state the window is in.
  // A destruction that cuts the initialisation short (the display went
  // away meanwhile) leaves the saved geometry, which was never applied.
  if (placed) WriteMainWindowGeometry(*this);
  // A load job still pending or running is aborted and waited for now, so
  // that it never hands a track to a deck of a player being freed.
  engine->AbortLoadJobForExit();
  // 3. Playing decks stop and are ejected, under the GlobalStateLock.
  engine->StopAndEjectPlayingDecks();
  // 4. The audio system stops, outside that lock.
  if (engine->IsAudioSystemRunning()) engine->StopAudioSystem();
  // 5. to 7. The player, the key map and the theme archive.
  engine->DestroyPlayer();
  FreeKeyMap();
  FreeThemeArchive();
  // 8. The playlist panel (it saves its columns and rows), then the deck view.
  playlistPanel.reset();
  // Its file is still being written; a failure is named where the panel
  // would have named it, before those of the files written after it.
  const size_t playlistFailurePlace = unsavedFiles.size();
  decksView.reset();
  // Everything the shut-down wrote goes to disk in one replacement per file,
  // and its failure can still be told.
  platform::FlushIniFiles();
  if (settings) {
    if (const int error = settings->TakeWriteFailure())
      unsavedFiles.emplace_back(settings->path(), platform::ErrorText(error));
  }
  // 9. The window goes and the message loop is asked to end, once the user
  // knows what was not saved.
  keyFilter.reset();
  mainWindow = nullptr;
  menu = nullptr;
  delete window;
  // The window has gone; the playlist's file is on disk before anything is
  // told or the program ends.
  if (automaticPlaylistSave) {
    std::string reason;
    if (!automaticPlaylistSave->Finish(&reason))
      unsavedFiles.emplace(unsavedFiles.begin() + static_cast<std::ptrdiff_t>(playlistFailurePlace),
                           automaticPlaylistSave->Path(), reason);
    automaticPlaylistSave.reset();
  }
  TellUnsavedFiles();
  QCoreApplication::exit(0);
}

// Each file the shut-down could not save is named with the reason before
// the program ends: its rows or settings will be missing at the next start.
// A run ended by a signal has nobody to answer a box, nor one whose display
// went, so the text goes to standard error. A file leaves the list only
// once told: an end from inside its box names it again, there.
void App::TellUnsavedFiles() {
  while (!unsavedFiles.empty()) {
    const auto [path, reason] = unsavedFiles.front();
    if (!NamedAtStart(path)) {
      if (endedBySignal || modalLoopsAbandoned) {
        std::fprintf(stderr, "Bransomelle error: %s\n", platform::SaveFailureText(path, reason).c_str());
      } else {
        platform::ShowSaveFailure(path, reason);
      }
    }
    // An end from inside the box has emptied the list meanwhile.
    if (!unsavedFiles.empty()) unsavedFiles.erase(unsavedFiles.begin());
  }
}
