#include "platform/display_connection.h"

#include <QThread>
#include <cstdio>

#include "qt_x_connection.h"

namespace platform {
namespace {

struct Watch {
  bool installed = false;
  QtMessageHandler previous = nullptr;
  std::function<void()> onLost;
  bool reported = false;
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

bool OnUiThread() {
  QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

void HandleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  Watch& watch = TheWatch();
  if (watch.previous) {
    watch.previous(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
  if (watch.reported || !watch.onLost || !OnUiThread() || !DisplayConnectionLost()) return;
  watch.reported = true;
  watch.onLost();
}

}  // namespace

// An X connection in error stays so: xcb shuts it down for good.
bool DisplayConnectionLost() {
  xcb_connection_t* connection = QtXConnection();
  return connection && xcb_connection_has_error(connection) != 0;
}

void OnDisplayConnectionLost(std::function<void()> onLost) {
  Watch& watch = TheWatch();
  watch.onLost = std::move(onLost);
  if (watch.installed) return;
  watch.installed = true;
  watch.previous = qInstallMessageHandler(HandleQtMessage);
}

}  // namespace platform
