// The application record's life and the message loop, as main() calls them.
#include "ui/app.h"

#include <QApplication>

#include "ui/app_record.h"
#include "ui/command_ids.h"
#include "ui/engine_control.h"
#include "ui/key_event_filter.h"
#include "ui/main_window.h"
#include "ui/termination_signals.h"

namespace ui {
namespace {

App* g_app = nullptr;

}  // namespace

App* TheApp() { return g_app; }

AppComponents& Components() {
  static AppComponents components;
  return components;
}

}  // namespace ui

using namespace ui;

App* CreateApp() {
  auto* app = new App;
  app->engine = Components().engine ? Components().engine : &EngineForProgram();
  if (Components().createFileTasks) app->fileTasks = Components().createFileTasks();
  g_app = app;
  return app;
}

void DestroyApp(App* app) {
  if (!app) return;
  // A main window still standing (the loop ended some other way) goes
  // through its whole shut-down order first.
  app->DestroyMainWindowNow();
  StopHandlingTerminationSignals();
  // The file tasks stop and join their thread.
  app->fileTasks.reset();
  if (g_app == app) g_app = nullptr;
  delete app;
}

bool CreateMainWindow(App* app) {
  if (!app || app->mainWindow) return false;
  // The program ends only through the main window's destruction.
  QApplication::setQuitOnLastWindowClosed(false);
  app->mainWindow = new MainWindow(*app);
  app->keyFilter = std::make_unique<KeyEventFilter>(*app);
  MainWindowInit(*app);
  HandleTerminationSignals([app] { app->OnCommand(cmd::kExit); });
  return true;
}

void RunMessageLoop(App* app) {
  if (!app || !app->mainWindow) return;
  QApplication::exec();
  // Ended without the main window's destruction (the session ended, the
  // loop was told to quit): run it now, so the shut-down order holds.
  app->DestroyMainWindowNow();
}

void RaiseMainWindow(App* app) {
  if (!app || !app->mainWindow) return;
  if (app->mainWindow->isMinimized()) app->mainWindow->showNormal();
  app->mainWindow->raise();
  app->mainWindow->activateWindow();
}
