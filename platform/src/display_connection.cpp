#include "platform/display_connection.h"

#include <unistd.h>

#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <cstdio>

#include "qt_wayland_display.h"
#include "qt_x_connection.h"

namespace platform {
namespace {

struct Watch {
  bool installed = false;
  QtMessageHandler previous = nullptr;
  std::function<void()> onLost;
  bool reported = false;                // on the UI thread
  std::atomic<bool> handedToUi{false};  // by a thread of Qt's own
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

bool OnUiThread() {
  QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

void ReportLossOnUiThread() {
  Watch& watch = TheWatch();
  if (watch.reported) return;
  watch.reported = true;
  watch.onLost();
}

// Qt's Wayland plug-in reads the connection on a thread of its own as well as
// on the UI thread, and whichever finds it broken warns and ends the process
// with _exit(1) as soon as the warning is written. Its warnings are the
// only ones that speak of "Wayland connection".
bool IsWaylandConnectionLoss(const QString& message) {
  return message.contains(QLatin1String("Wayland connection")) && QtWaylandDisplay() &&
         DisplayConnectionLost();
}

// The reading thread is held here for good, so that Qt cannot end the
// process, while the UI thread ends the run as at Exit and ends the process
// itself.
[[noreturn]] void HandLossToUiThread() {
  Watch& watch = TheWatch();
  if (!watch.handedToUi.exchange(true))
    QMetaObject::invokeMethod(QCoreApplication::instance(), ReportLossOnUiThread, Qt::QueuedConnection);
  for (;;) ::pause();
}

void HandleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  Watch& watch = TheWatch();
  if (watch.previous) {
    watch.previous(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
  if (!watch.onLost) return;
  if (!OnUiThread()) {
    if (IsWaylandConnectionLoss(message)) HandLossToUiThread();
    return;
  }
  if (DisplayConnectionLost()) ReportLossOnUiThread();
}

}  // namespace

bool WindowPositionsKnown() {
  return !qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
         !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// A connection in error stays so: xcb and libwayland shut it down for good.
bool DisplayConnectionLost() {
  if (xcb_connection_t* connection = QtXConnection()) return xcb_connection_has_error(connection) != 0;
  if (wl_display* display = QtWaylandDisplay()) return wl_display_get_error(display) != 0;
  return false;
}

void OnDisplayConnectionLost(std::function<void()> onLost) {
  Watch& watch = TheWatch();
  watch.onLost = std::move(onLost);
  if (watch.installed) return;
  watch.installed = true;
  watch.previous = qInstallMessageHandler(HandleQtMessage);
}

}  // namespace platform
