#include "platform/key_repeat.h"

#include "qt_x_connection.h"
// xkb.h names a field "explicit", which C++ takes for the keyword.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <atomic>
#include <cstdlib>

namespace platform {
namespace {

std::atomic<bool> detectableGranted{false};

// Requests on a failed connection are dropped, and their replies never come.
xcb_connection_t* WorkingXConnection() {
  xcb_connection_t* connection = QtXConnection();
  return connection && xcb_connection_has_error(connection) == 0 ? connection : nullptr;
}

}  // namespace

bool RequestDetectableAutoRepeat() {
  xcb_connection_t* connection = WorkingXConnection();
  if (!connection) return false;
  // Qt has started XKB on its connection already; asking again is harmless
  // and makes the request below valid whatever Qt does.
  free(xcb_xkb_use_extension_reply(
      connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
  const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
      connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
      nullptr);
  const bool granted = reply && (reply->supported & flag) && (reply->value & flag);
  free(reply);
  detectableGranted = granted;
  return granted;
}

bool KeyIsDown(unsigned nativeKeyCode) {
  xcb_connection_t* connection = WorkingXConnection();
  if (!connection || nativeKeyCode > 255) return false;
  xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
  const bool down = reply && (reply->keys[nativeKeyCode / 8] & (1u << (nativeKeyCode % 8)));
  free(reply);
  return down;
}

bool IsRepeatRelease(unsigned nativeKeyCode) { return !detectableGranted && KeyIsDown(nativeKeyCode); }

}  // namespace platform
