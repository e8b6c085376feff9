#pragma once
// The frame shared by the program's secondary windows: a top-level window
// owned by another window (it stays above its owner and is destroyed with
// it), closed by Escape or the close box, and a record-side slot that opens
// it once and otherwise gives it the focus.
#include <QPointer>
#include <QWidget>

namespace ui::windows {

class ToolWindow : public QWidget {
 public:
  explicit ToolWindow(QWidget* owner);

  // True once the window has run its closing steps (it is then only waiting
  // to be deleted).
  bool IsShutDown() const { return shutDown_; }

 protected:
  // The window's closing steps (stop timers and threads, save the geometry).
  // Runs exactly once: when the window is closed, or when it is destroyed
  // with its owner. Every subclass destructor calls ShutDownOnce().
  virtual void OnShutDown() = 0;
  void ShutDownOnce();

  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool shutDown_ = false;
};

// Holds the one open window of a kind.
template <typename Window>
class WindowSlot {
 public:
  WindowSlot() = default;
  WindowSlot(const WindowSlot&) = delete;
  WindowSlot& operator=(const WindowSlot&) = delete;
  ~WindowSlot() { Close(); }

  // The open window, or null while closed.
  Window* get() const { return window_ && !window_->IsShutDown() ? window_.data() : nullptr; }

  // Gives the open window the keyboard focus; false when none is open.
  bool FocusIfOpen() {
    Window* window = get();
    if (!window) return false;
    Focus(window);
    return true;
  }

  // Takes a newly made window, shows it and gives it the focus.
  void Show(Window* window) {
    window_ = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    Focus(window);
  }

  // Runs the window's closing steps and deletes it now. Not to be called from
  // the window's own event handlers (they close it with close()).
  void Close() {
    if (window_) delete window_.data();
  }

 private:
  static void Focus(QWidget* window) {
    window->raise();
    window->activateWindow();
  }

  QPointer<Window> window_;
};

}  // namespace ui::windows
