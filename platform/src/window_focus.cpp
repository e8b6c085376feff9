#include "platform/window_focus.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>

namespace platform {

bool SystemFocusIsOn(const QWidget* window) {
  if (!window || !qGuiApp) return false;
  const WId id = window->internalWinId();
  if (!id) return false;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return false;
  xcb_connection_t* connection = x11->connection();
  xcb_get_input_focus_reply_t* reply =
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
  if (!reply) return false;
  const bool focused = reply->focus == id;
  std::free(reply);
  return focused;
}

}  // namespace platform
