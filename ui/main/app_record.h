#pragma once
// The application record: one for the run, made after the plug-ins are
// loaded and freed after the message loop. It holds the main window's state
// and the records of every window, whose windows are made on demand.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "playlist/automatic_playlist.h"
#include "ui/keys/key_dispatcher.h"
#include "ui/keys/modifier_tracker.h"
#include "ui/kit/timer_set.h"
#include "ui/kit/virtual_window_painter.h"
#include "ui/kit/window_sizer.h"
#include "ui/main/app_components.h"
#include "ui/preferences/preferences_window.h"
#include "ui/windows/about_window.h"
#include "ui/windows/changelog_window.h"
#include "ui/windows/license_window.h"

class QDialog;
class QKeyEvent;
class QMenuBar;

namespace ui {
class EngineControl;
class KeyEventFilter;
class MainWindow;
}  // namespace ui

// A modeless window's record: the window while it is open.
struct WindowRecord {
  QPointer<QWidget> window;
};

struct App {
  // --- The main window's frame ---
  QPointer<ui::MainWindow> mainWindow;
  QMenuBar* menu = nullptr;
  ui::WindowSizer sizer;
  // --- Geometry kept while the window moves ---
  bool titleBarDrag = false;
  int x = 50, y = 50, w = 1024, h = 768;  // the normal (restored) rectangle of the client area
  bool placed = false;                    // the saved geometry has been read and applied
  ui::VirtualWindowPainter painter;
  // --- The windows' records ---
  // The automatic playlist being written as the program ends; waited for
  // before the files that could not be saved are named. Before the panel,
  // which hands it over as it goes, so that it outlives the panel.
  std::unique_ptr<::playlist::AutomaticPlaylistSave> automaticPlaylistSave;
  std::unique_ptr<ui::PlaylistPanelInterface> playlistPanel;
  std::unique_ptr<ui::DecksViewInterface> decksView;
  prefs::PreferencesWindow preferencesWindow;
  WindowRecord findDialog;
  ui::LicenseWindow licenseWindow;
  ui::AboutWindow aboutWindow;
  ui::ChangelogWindow changelogWindow;
  std::unique_ptr<ui::FileTasksInterface> fileTasks;
  QPointer<QDialog> fileTasksProgress;
  // --- Title and transient status ---
  std::string title;
  int flashTimeMs = 0;
  std::string statusText;

  // --- What the Qt layer adds ---
  ui::EngineControl* engine = nullptr;
  ui::TimerSet timers{[this](int id) { OnTimer(id); }};
  ui::ModifierTracker modifiers;
  ui::DispatchedPresses dispatchedPresses;
  std::unique_ptr<ui::KeyEventFilter> keyFilter;
  bool destroying = false;
  // The run ends on a termination signal: nobody is there to answer a box.
  bool endedBySignal = false;
  // The run ends from inside the modal loops running now, which never get
  // control back (the display went): no box can be answered any more.
  bool modalLoopsAbandoned = false;
  // The files the shut-down could not save, with the reason, told once it
  // has run; each stays listed until it has been told.
  std::vector<std::pair<std::string, std::string>> unsavedFiles;

  // Shows a status text in the title for about half a second.
  void FlashStatus(const std::string& text);
  // One command of the main menu; unknown identifiers are ignored.
  void OnCommand(int commandId);
  void OnTimer(int timerId);
  void OnSize();
  void OnMove();
  void OnNonClientLeftButtonDown();
  // The keyboard dispatcher: 1 when the event matched a binding and is
  // consumed, 0 when it goes on to the widgets. receiver is the widget the
  // event is headed for.
  int HandleKeyAction(QObject* receiver, QKeyEvent* event);
  // Whether the event is the exit key pressed in the file tasks' progress
  // window.
  bool IsExitInFileTasksProgress(const ui::KeyMap& map, QObject* receiver, QKeyEvent* event,
                                 uint32_t virtualKey);
  // Whether HandleKeyAction would consume this key press (nothing runs).
  bool WouldConsumeKey(QObject* receiver, QKeyEvent* event);
  // Runs a binding's press or release.
  void RunKeyAction(ui::KeyAction action, ui::KeyPhase phase);
  // The program lost or regained the focus.
  void OnApplicationActive(bool active);

  // Destroys the main window with its whole shut-down order, once; runs
  // from the event loop, outside every modal window's loop, so that no
  // handler of the window and no dialog it owns is still running.
  void RequestDestroyMainWindow();
  void DestroyMainWindowNow();
  // Names each file of unsavedFiles: in a box while one can be answered,
  // else on standard error.
  void TellUnsavedFiles();

  // Where a key event is headed, as the dispatcher tells them apart.
  ui::KeyTarget TargetOf(QObject* receiver) const;
};

namespace ui {

// The running App, or null.
App* TheApp();

constexpr int kTimerTitleDrag = 800;
constexpr int kTimerPasteState = 810;
constexpr int kTimerTitleReset = 820;
constexpr int kTimerStatusFlash = 830;
constexpr int kTimerModalWindows = 840;
constexpr int kTimerOutputWatch = 850;
constexpr int kTimerDeckRefresh = 1900;

constexpr const char* kProductName = "Bransomelle";
constexpr int kMainBackgroundColorRef = 0x333333;
constexpr int kDeckViewHeightPx = 125;

}  // namespace ui
