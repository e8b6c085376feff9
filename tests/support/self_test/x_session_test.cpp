// WaitForWindow answers for the window as it shows when asked: a check that a
// window is not up, made with a limit of zero, must look.
#include "support/x_session.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(WaitForWindow, AZeroLimitLooksOnce) {
  testsupport::XServer x;
  if (std::string why = x.Start(); !why.empty()) GTEST_SKIP() << why;
  xcb_connection_t* xcb = xcb_connect(x.display().c_str(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(xcb));
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
  const xcb_window_t window = xcb_generate_id(xcb);
  xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  constexpr char kTitle[] = "Shown";
  xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      std::strlen(kTitle), kTitle);
  xcb_map_window(xcb, window);
  // A reply comes only once the server has done every request before it.
  std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));

  EXPECT_TRUE(testsupport::WaitForWindow(x.display(), "^Shown$", 0s));
  EXPECT_FALSE(testsupport::WaitForWindow(x.display(), "^Not shown$", 0s));
  xcb_disconnect(xcb);
}

}  // namespace
