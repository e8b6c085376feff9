// The application record's life and the message loop, as main() calls them.
#include "ui/main/app.h"

#include <QApplication>

#include "platform/window_activation.h"
#include "ui/keys/key_event_filter.h"
#include "ui/kit/modal_windows.h"
#include "ui/main/app_record.h"
#include "ui/main/app_window.h"
#include "ui/main/command_ids.h"
#include "ui/main/engine_control.h"
#include "ui/main/main_window.h"
#include "ui/main/termination_signals.h"

namespace ui {
namespace {

App* g_app = nullptr;

}  // namespace

App* TheApp() { return g_app; }

AppComponents& Components() {
  static AppComponents components;
  return components;
}

// The preferences window reaches the decks, the audio system and the
// playlist through the main window.
static void ConnectPreferences(App& app) {
  prefs::PreferencesHost host;
  host.isAnyDeckBusy = [&app] { return app.engine->IsAnyDeckBusy(); };
  host.ejectBothDecks = [&app] { app.engine->EjectBothDecks(); };
  host.stopAndEjectBothDecks = [&app] { app.engine->StopAndEjectBothDecks(); };
  host.isAudioSystemRunning = [&app] { return app.engine->IsAudioSystemRunning(); };
  // A window closed by the program's shut-down starts no audio system that
  // the shut-down would stop again at once.
  host.startAudioSystem = [&app] {
    if (!app.destroying) app.engine->StartAudioSystem();
  };
  host.stopAudioSystem = [&app] { app.engine->StopAudioSystem(); };
  host.applyPlaylistColors = [&app](uint32_t background, uint32_t text) {
    if (app.playlistPanel) app.playlistPanel->ApplyColors(background, text);
  };
  app.preferencesWindow.SetHost(std::move(host));
}

}  // namespace ui

using namespace ui;

App* CreateApp() {
  auto* app = new App;
  app->engine = Components().engine ? Components().engine : &EngineForProgram();
  if (Components().createFileTasks) app->fileTasks = Components().createFileTasks();
  ConnectPreferences(*app);
  g_app = app;
  return app;
}

void DestroyApp(App* app) {
  if (!app) return;
  // A main window still standing (the loop ended some other way) goes
  // through its whole shut-down order first.
  app->DestroyMainWindowNow();
  // An end from inside one of the quit's boxes cut their round short: the
  // files not yet told go to standard error.
  app->TellUnsavedFiles();
  StopHandlingTerminationSignals();
  // A task's box that will never be answered would hold the join forever.
  if (app->modalLoopsAbandoned && app->fileTasks) app->fileTasks->AbandonForAnEndThatNeverReturns();
  // The file tasks stop and join their thread.
  app->fileTasks.reset();
  if (g_app == app) g_app = nullptr;
  delete app;
}

void AbandonModalLoops(App* app) {
  DetachModalWindowsFromOwners();
  if (app) app->modalLoopsAbandoned = true;
}

bool CreateMainWindow(App* app) {
  if (!app || app->mainWindow) return false;
  // The program ends only through the main window's destruction.
  QApplication::setQuitOnLastWindowClosed(false);
  app->mainWindow = new MainWindow(MainWindowEventsFor(*app));
  app->mainWindow->setWindowTitle(kProductName);
  app->keyFilter = std::make_unique<KeyEventFilter>(KeyEventHandlers{
      .handleKeyAction = [app](QObject* receiver,
                               QKeyEvent* event) { return app->HandleKeyAction(receiver, event); },
      .wouldConsumeKey = [app](QObject* receiver,
                               QKeyEvent* event) { return app->WouldConsumeKey(receiver, event); },
      .applicationActive = [app](bool active) { app->OnApplicationActive(active); }});
  // A termination signal ends the program as Exit does, once every modal
  // window open at that moment has been closed as by Cancel. Handled from
  // before the initialisation, whose start of the audio system may show a
  // message box.
  HandleTerminationSignals([app] {
    app->endedBySignal = true;
    CancelModalWindows();
    app->OnCommand(cmd::kExit);
  });
  MainWindowInit(*app);
  return true;
}

void RunMessageLoop(App* app) {
  if (!app || !app->mainWindow) return;
  QApplication::exec();
  // Ended without the main window's destruction (the session ended, the
  // loop was told to quit): run it now, so the shut-down order holds.
  app->DestroyMainWindowNow();
}

void RaiseMainWindow(App* app, const std::string& activationToken) {
  if (!app || !app->mainWindow) return;
  platform::ActivateWindow(app->mainWindow, activationToken);
}
