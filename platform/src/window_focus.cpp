/*
 * Asks the X server which window holds the input focus and compares that with the widget's own
 * native window; a missing window, connection or reply counts as not focused.
 */
#include "platform/window_focus.h"

#include <QWidget>
#include <cstdlib>

#include "qt_x_connection.h"

namespace platform {

bool SystemFocusIsOn(const QWidget* window) {
  if (!window) return false;
  // Unlike winId(), internalWinId() creates no native window; it is 0 until one exists.
  const WId id = window->internalWinId();
  if (!id) return false;
  xcb_connection_t* connection = QtXConnection();
  if (!connection) return false;
  xcb_get_input_focus_reply_t* reply =
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
  if (!reply) return false;
  const bool focused = reply->focus == id;
  std::free(reply);
  return focused;
}

}  // namespace platform
