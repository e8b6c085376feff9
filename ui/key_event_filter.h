#pragma once
// The message loop's rule that every key goes to the keyboard dispatcher
// first: an application-wide event filter that sees key events before any
// widget does and swallows those the dispatcher consumes. It also follows
// the program's focus: losing it lets go of held deck keys, regaining it
// brings the modifier tracker back in step with the keyboard.
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

struct App;

namespace ui {

class KeyEventFilter : public QObject {
 public:
  explicit KeyEventFilter(App& app);
  ~KeyEventFilter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  App& app_;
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
