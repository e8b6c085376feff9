#pragma once
// The main window: the program's one top-level window, holding the deck view
// above the playlist panel in its client area and carrying menu 155. Its
// state lives in the App; this widget passes its events on to it.
#include <QWidget>

struct App;

namespace ui {

class KeyMap;
class ThemeArchive;

class MainWindow : public QWidget {
 public:
  static constexpr const char* kWindowClassName = "bransomelle_superhost";

  explicit MainWindow(App& app);

  // The area below the menu bar that holds the panels.
  QWidget* clientArea() const { return client_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool event(QEvent* event) override;

 private:
  App& app_;
  QWidget* client_;
};

// Runs the main window's initialisation, in its order: file tasks, title,
// key map, theme, player, audio system, deck view, playlist panel, sizer,
// menu, geometry, showing, timers.
void MainWindowInit(App& app);

// The process-wide objects of the main window's life; null outside it.
const KeyMap* TheKeyMap();
const ThemeArchive* TheThemeArchive();
void FreeKeyMap();
void FreeThemeArchive();

}  // namespace ui
