#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "platform/ini_file.h"
#include "pluginhost/program_state.h"
#include "ui/app_record.h"
#include "ui/capture_service.h"
#include "ui/command_ids.h"
#include "ui/dialog_units.h"
#include "ui/engine_control.h"
#include "ui/key_bindings.h"
#include "ui/key_event_filter.h"
#include "ui/load_window.h"
#include "ui/main_menu.h"
#include "ui/modal_windows.h"
#include "ui/theme_archive.h"
#include "ui/theme_images.h"
#include "ui/window_placement.h"

namespace ui {
namespace {

constexpr const char* kGeometrySection = "bransomelle";

std::unique_ptr<KeyMap>& KeyMapPointer() {
  static std::unique_ptr<KeyMap> map;
  return map;
}

std::unique_ptr<ThemeArchive>& ThemeArchivePointer() {
  static std::unique_ptr<ThemeArchive> archive;
  return archive;
}

// The client area: paints the background and keeps the panels anchored.
class ClientArea : public QWidget {
 public:
  ClientArea(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    app_.OnSize();
  }
  void paintEvent(QPaintEvent* event) override {
    app_.painter.PaintBegin(this, kMainBackgroundColorRef, event->region());
    app_.painter.PaintEnd();
  }

 private:
  App& app_;
};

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

MainWindow::MainWindow(App& app) : QWidget(nullptr), app_(app) {
  setObjectName(kWindowClassName);
  setWindowTitle(kProductName);
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  client_ = new ClientArea(app, this);
  layout->addWidget(client_);
  resize(DialogUnitsToPixels(QSize(325, 226)));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The close box and the window manager's close become the Exit command,
  // which destroys the window with its whole shut-down order.
  event->ignore();
  app_.OnCommand(cmd::kExit);
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  app_.OnMove();
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::NonClientAreaMouseButtonPress) app_.OnNonClientLeftButtonDown();
  return QWidget::event(event);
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
}

}  // namespace ui

// ---------------------------------------------------------------------------
// The App's share of the main window: size, move, title, timers, destruction.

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
      // event loop, so this timer goes on ticking while they are up.
      const bool busy = fileTasks && fileTasks->IsBusy();
      if (busy && !fileTasksProgress && Components().createFileTasksProgress) {
        fileTasksProgress = Components().createFileTasksProgress(*this, mainWindow);
        if (fileTasksProgress) {
          fileTasksProgress->setWindowModality(Qt::ApplicationModal);
          fileTasksProgress->show();
        }
      } else if (!busy && fileTasksProgress) {
        fileTasksProgress->done(0);
      }
      if (!LoadWindowHandle() && engine->LoadJob().IsPending()) OpenLoadWindow(engine->LoadJob(), mainWindow);
      return;
    }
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
  WriteGeometry("main_wnd_x", app.x);
  WriteGeometry("main_wnd_y", app.y);
  WriteGeometry("main_wnd_w", app.w);
  WriteGeometry("main_wnd_h", app.h);
  WriteGeometry("main_wnd_maximized", window->isMaximized() ? 1 : 0);
}

}  // namespace

void App::DestroyMainWindowNow() {
  if (!mainWindow || destroying) return;
  destroying = true;
  MainWindow* window = mainWindow;

  // The windows the main window owns go first and run their own clean-up
  // (their geometry, their threads), as they would with their owner.
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) delete child;
  }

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
  decksView.reset();
  // 9. The window goes and the message loop is asked to end.
  keyFilter.reset();
  mainWindow = nullptr;
  menu = nullptr;
  delete window;
  QCoreApplication::exit(0);
}
