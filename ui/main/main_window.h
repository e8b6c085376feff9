#pragma once
// The main window: the program's one top-level window, holding the deck view
// above the playlist panel in its client area and carrying menu 155. The
// widget keeps no state of the program's: the App makes and destroys it and
// hears its events through MainWindowEvents, so the window calls nothing
// above itself.
#include <QWidget>
#include <functional>

class QRegion;

namespace ui {

struct MainWindowEvents {
  // The close box or the window manager's close; the window stays open.
  std::function<void()> closeRequested;
  std::function<void()> moved;
  std::function<void()> clientAreaResized;
  // A mouse button went down on the frame (the title bar).
  std::function<void()> frameButtonPressed;
  // The client area's background is due in region.
  std::function<void(QWidget* clientArea, const QRegion& region)> paintClientArea;
};

class MainWindow : public QWidget {
 public:
  static constexpr const char* kWindowClassName = "bransomelle_superhost";

  explicit MainWindow(MainWindowEvents events);

  // The area below the menu bar that holds the panels.
  QWidget* clientArea() const { return client_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool event(QEvent* event) override;

 private:
  MainWindowEvents events_;
  QWidget* client_;
};

}  // namespace ui
