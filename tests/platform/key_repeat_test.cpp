// The auto-repeat's releases, asked of an X server of the test's own while
// XTEST holds a key down.
#include "platform/key_repeat.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <string>
#include <vector>

#include "support/x_session.h"

namespace {

// The X key codes run from 8 to 255.
std::vector<unsigned> KeysDown() {
  std::vector<unsigned> down;
  for (unsigned code = 8; code <= 255; ++code) {
    if (platform::KeyIsDown(code)) down.push_back(code);
  }
  return down;
}

// Before the server grants detectable auto-repeat, a release is a repeat's
// while the key is still down; once it has, the server sends no such
// release, and none is taken for one.
TEST(KeyRepeat, ReleasesOfAHeldKeyAreRepeatsUntilTheServerHoldsThemBack) {
  testsupport::XServer x;
  if (std::string why = x.Start(); !why.empty()) GTEST_SKIP() << why;
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QGuiApplication application(argc, argv);

  ASSERT_EQ(KeysDown(), std::vector<unsigned>{});
  ASSERT_TRUE(testsupport::Xdotool(x.display(), {"keydown", "d"}));
  const std::vector<unsigned> held = KeysDown();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_TRUE(platform::IsRepeatRelease(held[0]));
  EXPECT_FALSE(platform::IsRepeatRelease(held[0] == 255 ? 254 : held[0] + 1));

  EXPECT_TRUE(platform::RequestDetectableAutoRepeat());
  EXPECT_FALSE(platform::IsRepeatRelease(held[0]));
  ASSERT_TRUE(testsupport::Xdotool(x.display(), {"keyup", "d"}));
  EXPECT_FALSE(platform::KeyIsDown(held[0]));
}

// Elsewhere than on X there is nothing to ask.
TEST(KeyRepeat, OffscreenAsksNothing) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QGuiApplication application(argc, argv);
  EXPECT_FALSE(platform::RequestDetectableAutoRepeat());
  EXPECT_FALSE(platform::KeyIsDown(40));
  EXPECT_FALSE(platform::IsRepeatRelease(40));
}

}  // namespace
