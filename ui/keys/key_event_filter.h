#pragma once
// The message loop's rule that every key goes to the keyboard dispatcher
// first: an application-wide event filter that sees key events before any
// widget does and swallows those the dispatcher consumes. It also follows
// the program's focus: losing it lets go of held deck keys, regaining it
// brings the modifier tracker back in step with the keyboard. What a key
// does is the main window's: it hands the filter its handlers.
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <functional>

namespace ui {

// receiver is the widget the event is headed for.
struct KeyEventHandlers {
  // The keyboard dispatcher: 1 when the event matched a binding and is
  // consumed, 0 when it goes on to the widgets.
  std::function<int(QObject* receiver, QKeyEvent* event)> handleKeyAction;
  // Whether handleKeyAction would consume this key press (nothing runs).
  std::function<bool(QObject* receiver, QKeyEvent* event)> wouldConsumeKey;
  // The program lost or regained the focus.
  std::function<void(bool active)> applicationActive;
};

class KeyEventFilter : public QObject {
 public:
  explicit KeyEventFilter(KeyEventHandlers handlers);
  ~KeyEventFilter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KeyEventHandlers handlers_;
  // Qt hands an unconsumed key event on to the parent widgets, and the
  // filter sees it again each time; the first decision stands.
  bool IsSameEventPassedUp(QObject* watched, QEvent* event) const;
  const QEvent* lastEvent_ = nullptr;
  QPointer<QObject> lastReceiver_;
  QEvent::Type lastType_ = QEvent::None;
  quint64 lastTimestamp_ = 0;
  bool lastResult_ = false;
};

}  // namespace ui
