/*
 * Marks a top-level window as a toolbar when the running window manager calls itself "Openbox",
 * and leaves it alone under others. The manager's name takes two steps: a property of the root
 * window gives a window id, and that window carries the name. Each lookup waits for the server's
 * reply, and a failed one ends as an empty name, which changes nothing.
 */
#include "platform/window_frame.h"

#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qt_x_connection.h"

namespace platform {
namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  // With only_if_exists at 0 the server creates an unknown atom, so XCB_ATOM_NONE here means that
  // the request failed.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

// The property's value as bytes; empty when it is missing or of another type.
std::string ReadProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                         xcb_atom_t type) {
  // The length 256 counts 32-bit units, so at most 1024 bytes of a value are read.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr);
  if (!reply) return {};
  std::string value;
  if (reply->type == type) {
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    if (bytes && length > 0) value.assign(bytes, static_cast<size_t>(length));
  }
  std::free(reply);
  return value;
}

// The name the running window manager gives itself on the window it names
// in the root window's _NET_SUPPORTING_WM_CHECK; empty when none does.
std::string WindowManagerName(xcb_connection_t* connection, xcb_window_t anyWindow) {
  // The geometry reply carries the root of the screen the window is on, so no screen number is
  // needed.
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, anyWindow), nullptr);
  if (!geometry) return {};
  const xcb_window_t root = geometry->root;
  std::free(geometry);
  const std::string check =
      ReadProperty(connection, root, InternAtom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
  // One window id is expected, 4 bytes; an empty result from a missing property also stops here,
  // before the copy.
  if (check.size() != sizeof(xcb_window_t)) return {};
  xcb_window_t manager = 0;
  std::memcpy(&manager, check.data(), sizeof manager);
  return ReadProperty(connection, manager, InternAtom(connection, "_NET_WM_NAME"),
                      InternAtom(connection, "UTF8_STRING"));
}

}  // namespace

void LeaveOutMinimiseAndMaximiseBoxes(QWidget* window) {
  if (!window || !window->isWindow()) return;
  const WId id = window->internalWinId();
  if (!id) return;
  xcb_connection_t* connection = QtXConnection();
  if (!connection || xcb_connection_has_error(connection)) return;
  if (WindowManagerName(connection, static_cast<xcb_window_t>(id)) != "Openbox") return;
  const xcb_atom_t toolbar = InternAtom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR");
  // Replace mode drops the types set before, leaving this one atom as the whole list.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id),
                      InternAtom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &toolbar);
  // No reply is awaited after the change, so without the flush it could stay in xcb's output
  // buffer.
  xcb_flush(connection);
  // Qt holds the request until the window is mapped.
  window->activateWindow();
}

}  // namespace platform
