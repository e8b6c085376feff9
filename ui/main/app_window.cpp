// The App's share of the main window: making it (the initialisation in its
// order), and what the App does when the window moves, is resized or its
// timers tick. The App makes the window and, in app_shutdown.cpp, destroys
// it; the window only reports its events.
#include "ui/main/app_window.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <memory>

#include "platform/ini_file.h"
#include "pluginhost/program_state.h"
#include "ui/keys/key_bindings.h"
#include "ui/kit/capture_service.h"
#include "ui/kit/modal_windows.h"
#include "ui/kit/window_placement.h"
#include "ui/main/app_record.h"
#include "ui/main/command_ids.h"
#include "ui/main/engine_control.h"
#include "ui/main/load_window.h"
#include "ui/main/main_menu.h"
#include "ui/main/main_window.h"
#include "ui/main/output_watch.h"
#include "ui/theme/theme_archive.h"
#include "ui/theme/theme_images.h"

namespace ui {
namespace {

std::unique_ptr<KeyMap>& KeyMapPointer() {
  static std::unique_ptr<KeyMap> map;
  return map;
}

std::unique_ptr<ThemeArchive>& ThemeArchivePointer() {
  static std::unique_ptr<ThemeArchive> archive;
  return archive;
}

// The program's icon, drawn rather than shipped: two decks side by side.
// Set for the whole application, so that every window of the program shows it.
QIcon ProgramIcon() {
  QPixmap pixmap(128, 128);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x33, 0x33, 0x33));
  painter.drawRoundedRect(QRectF(4, 20, 120, 88), 18, 18);
  for (int deck = 0; deck < 2; ++deck) {
    const QPointF centre(36 + deck * 56, 64);
    painter.setBrush(QColor(0xE0, 0xE0, 0xE0));
    painter.drawEllipse(centre, 24, 24);
    painter.setBrush(deck == 0 ? QColor(0x40, 0xC0, 0xFF) : QColor(0xFF, 0x90, 0x30));
    painter.drawEllipse(centre, 8, 8);
  }
  return QIcon(pixmap);
}

int ReadGeometry(const char* key, int defaultValue) {
  IniFile* settings = program::Settings();
  return settings ? settings->ReadInt(kGeometrySection, key, defaultValue) : defaultValue;
}

void LoadTheme() {
  auto& archive = ThemeArchivePointer();
  archive = std::make_unique<ThemeArchive>();
  if (archive->Load(ThemeArchivePath(program::ProgramFolder()))) {
    LoadTransportImages(*archive);
  } else {
    archive->Clear();
  }
}

}  // namespace

const KeyMap* TheKeyMap() { return KeyMapPointer().get(); }
const ThemeArchive* TheThemeArchive() { return ThemeArchivePointer().get(); }

void FreeKeyMap() { KeyMapPointer().reset(); }
void FreeThemeArchive() { ThemeArchivePointer().reset(); }

MainWindowEvents MainWindowEventsFor(App& app) {
  MainWindowEvents events;
  // The close box and the window manager's close become the Exit command,
  // which destroys the window with its whole shut-down order.
  events.closeRequested = [&app] { app.OnCommand(cmd::kExit); };
  events.moved = [&app] { app.OnMove(); };
  events.clientAreaResized = [&app] { app.OnSize(); };
  events.frameButtonPressed = [&app] { app.OnNonClientLeftButtonDown(); };
  events.paintClientArea = [&app](QWidget* clientArea, const QRegion& region) {
    app.painter.PaintBegin(clientArea, kMainBackgroundColorRef, region);
    app.painter.PaintEnd();
  };
  return events;
}

void MainWindowInit(App& app) {
  MainWindow* window = app.mainWindow;
  QWidget* client = window->clientArea();

  // 1. The file tasks get their owner and their thread.
  if (app.fileTasks) app.fileTasks->Start(window);
  // 2. The title.
  app.title = kProductName;
  window->setWindowTitle(kProductName);
  // 3. The icon.
  QApplication::setWindowIcon(ProgramIcon());
  // 4. The key map.
  KeyMapPointer() = std::make_unique<KeyMap>();
  BuildKeyMap(*KeyMapPointer());
  // 5. The theme.
  LoadTheme();
  // 6. and 7. The player, then the audio system; the engine may ask for the
  // preferences command while it starts.
  app.engine->CreatePlayer();
  app.engine->StartAudioSystem();
  // 8. The deck view across the top of the client area (laid out now, before
  // the window is first shown, so that the panels start from its real size).
  client->setGeometry(window->contentsRect());
  const int clientWidth = client->width();
  const int clientHeight = client->height();
  if (Components().createDecksView) app.decksView = Components().createDecksView(app, client);
  if (app.decksView && app.decksView->Window()) {
    app.decksView->Window()->setGeometry(0, 0, clientWidth, kDeckViewHeightPx);
    app.decksView->Window()->show();
  }
  // 9. The playlist panel below it (it loads the automatic playlist).
  if (Components().createPlaylistPanel) app.playlistPanel = Components().createPlaylistPanel(app, client);
  if (app.playlistPanel && app.playlistPanel->Window()) {
    app.playlistPanel->Window()->setGeometry(0, kDeckViewHeightPx, clientWidth,
                                             std::max(0, clientHeight - kDeckViewHeightPx));
  }
  // 10. The sizer keeps both anchored.
  app.sizer.Init(client);
  if (app.decksView && app.decksView->Window()) app.sizer.Add(app.decksView->Window(), {0, 0, 1, 0});
  if (app.playlistPanel && app.playlistPanel->Window())
    app.sizer.Add(app.playlistPanel->Window(), {0, 0, 1, 1});
  // 11. Menu 155.
  app.menu = BuildMainMenuBar(window);
  static_cast<QVBoxLayout*>(window->layout())->setMenuBar(app.menu);
  for (QAction* top : app.menu->actions()) {
    if (!top->menu()) continue;
    QObject::connect(top->menu(), &QMenu::triggered, window, [&app](QAction* action) {
      if (action->isEnabled()) app.OnCommand(action->data().toInt());
    });
  }
  // 12. The saved geometry, moved back onto a screen when it lies off all of
  // them.
  const QRect wanted(ReadGeometry("main_wnd_x", 50), ReadGeometry("main_wnd_y", 50),
                     ReadGeometry("main_wnd_w", 1024), ReadGeometry("main_wnd_h", 768));
  const QRect placed = PlaceOnCurrentScreens(wanted);
  app.x = placed.x();
  app.y = placed.y();
  app.w = placed.width();
  app.h = placed.height();
  window->setGeometry(placed);
  app.placed = true;
  // 13. The playlist panel is shown.
  if (app.playlistPanel && app.playlistPanel->Window()) app.playlistPanel->Window()->show();
  // 14. Shown maximised or normally.
  if (ReadGeometry("main_wnd_maximized", 0) != 0) {
    window->showMaximized();
  } else {
    window->show();
  }
  // 15. The timers.
  app.timers.Start(kTimerPasteState, 500);
  app.timers.Start(kTimerTitleReset, 90);
  app.timers.Start(kTimerDeckRefresh, 33);
  app.timers.Start(kTimerModalWindows, 50);
  app.timers.Start(kTimerOutputWatch, kOutputWatchPeriodMs);
}

}  // namespace ui

using namespace ui;

void App::FlashStatus(const std::string& text) {
  statusText = text;
  flashTimeMs = 0;
  timers.Kill(kTimerTitleReset);
  timers.Start(kTimerStatusFlash, 90);
}

void App::OnSize() {
  if (!mainWindow || mainWindow->isMinimized()) return;
  titleBarDrag = false;
  sizer.OnResize();
  if (mainWindow->isMaximized() || mainWindow->isFullScreen()) return;
  const QRect rect = mainWindow->geometry();
  x = rect.x();
  y = rect.y();
  w = rect.width();
  h = rect.height();
}

void App::OnMove() {
  // Qt does not tell a move by the user from one by the window manager; any
  // move of the window in its normal state is where the user will find it.
  if (!mainWindow || mainWindow->isMinimized() || mainWindow->isMaximized() || mainWindow->isFullScreen())
    return;
  const QRect rect = mainWindow->geometry();
  x = rect.x();
  y = rect.y();
  w = rect.width();
  h = rect.height();
}

void App::OnNonClientLeftButtonDown() {
  titleBarDrag = true;
  timers.Start(kTimerTitleDrag, 50);
  if (playlistPanel && playlistPanel->ListControl()) playlistPanel->ListControl()->setUpdatesEnabled(false);
}

void App::OnTimer(int timerId) {
  if (!mainWindow) return;
  switch (timerId) {
    case kTimerTitleDrag:
      if (CaptureService::Instance().AnyHeld() && titleBarDrag) return;
      timers.Kill(kTimerTitleDrag);
      if (playlistPanel && playlistPanel->ListControl())
        playlistPanel->ListControl()->setUpdatesEnabled(true);
      return;
    case kTimerPasteState:
      if (QAction* paste = FindMenuAction(menu, cmd::kPaste)) paste->setEnabled(engine->HasTrackClipboard());
      return;
    case kTimerTitleReset:
      if (!CaptureService::Instance().AnyHeld()) {
        title = kProductName;
        mainWindow->setWindowTitle(kProductName);
      }
      return;
    case kTimerStatusFlash:
      flashTimeMs += 90;
      if (flashTimeMs >= 500) {
        timers.Kill(kTimerStatusFlash);
        timers.Start(kTimerTitleReset, 90);
        return;
      }
      title = std::string(kProductName) + " " + statusText;
      mainWindow->setWindowTitle(QString::fromStdString(title));
      return;
    case kTimerModalWindows: {
      // Both windows are modal for the whole program but run no nested
      // event loop, so this timer goes on ticking while they are up. It
      // ticks inside a box's or a chooser's loop too; neither window opens
      // over that: Qt gives input to the modal window shown last only, and
      // the file task that shows a box waits for its answer. The first tick
      // after the answer opens them.
      const bool loopWindowUp = IsModalLoopRunning();
      const bool busy = fileTasks && fileTasks->IsBusy();
      if (busy && !fileTasksProgress && !loopWindowUp && Components().createFileTasksProgress) {
        fileTasksProgress = Components().createFileTasksProgress(*this, mainWindow);
        if (fileTasksProgress) {
          fileTasksProgress->setWindowModality(Qt::ApplicationModal);
          fileTasksProgress->show();
        }
      } else if (!busy && fileTasksProgress) {
        fileTasksProgress->done(0);
      }
      if (!loopWindowUp && !LoadWindowHandle() && engine->LoadJob().IsPending())
        OpenLoadWindow(engine->LoadJob(), mainWindow);
      return;
    }
    case kTimerOutputWatch:
      WatchAudioOutput(*this);
      return;
    case kTimerDeckRefresh:
      if (decksView) {
        decksView->RefreshDeckA();
        decksView->RefreshDeckB();
      }
      return;
    default:
      return;
  }
}
