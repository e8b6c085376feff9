#include "ui/keys/key_event_filter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <utility>

namespace ui {

KeyEventFilter::KeyEventFilter(KeyEventHandlers handlers) : handlers_(std::move(handlers)) {
  qApp->installEventFilter(this);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    handlers_.applicationActive(state == Qt::ApplicationActive);
  });
}

KeyEventFilter::~KeyEventFilter() {
  if (qApp) qApp->removeEventFilter(this);
}

bool KeyEventFilter::IsSameEventPassedUp(QObject* watched, QEvent* event) const {
  if (event != lastEvent_ || event->type() != lastType_) return false;
  if (static_cast<QKeyEvent*>(event)->timestamp() != lastTimestamp_) return false;
  auto* widget = static_cast<QWidget*>(watched);
  auto* last = qobject_cast<QWidget*>(lastReceiver_.data());
  return last && widget != last && widget->isAncestorOf(last);
}

bool KeyEventFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
    return false;
  // Each key event comes once to the window and then to its widget; the
  // widget's delivery is the one to judge.
  if (!watched->isWidgetType()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (IsSameEventPassedUp(watched, event)) {
    lastReceiver_ = watched;
    return lastResult_;
  }

  bool consumed;
  if (type == QEvent::ShortcutOverride) {
    // Claiming the override keeps Qt's shortcuts (menu mnemonics among them)
    // off a key that the following key press will run as an action.
    consumed = handlers_.wouldConsumeKey(watched, key);
    if (consumed) event->accept();
  } else {
    consumed = handlers_.handleKeyAction(watched, key) > 0;
  }
  lastEvent_ = event;
  lastReceiver_ = watched;
  lastType_ = type;
  lastTimestamp_ = key->timestamp();
  lastResult_ = consumed;
  return consumed;
}

}  // namespace ui
