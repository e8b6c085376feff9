// The artwork preview closes when the focus goes to another window, not when
// the window manager holds the keyboard to move or resize it.
#include <gtest/gtest.h>

#include <QApplication>

#include "fake_plugins.h"
#include "ui/kit/focus_loss.h"
#include "ui/windows/artwork_window.h"
#include "window_test_support.h"

namespace {

using windowtest::RunUntil;

class WindowsArtworkFocus : public windowtest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    windowtest::ResetFakePlugins();
    ui::SetSystemFocusQuery(
        [this](const QWidget* window) { return systemFocusStays_ && window == artwork_.window(); });
  }
  void TearDown() override {
    ui::SetSystemFocusQuery(nullptr);
    artwork_.Close();
    WindowTest::TearDown();
  }

  bool systemFocusStays_ = true;
  ui::PreviewArtworkWindow artwork_;
};

TEST_F(WindowsArtworkFocus, AMoveOrResizeGrabKeepsItOpenAndARealLossClosesIt) {
  artwork_.Open({dir_.File("a.flac")}, {0}, owner_.get());
  QWidget* window = artwork_.window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(RunUntil([&] { return window->isActiveWindow(); }));
  windowtest::RunFor(80);  // its timer has seen it active

  QApplication::setActiveWindow(nullptr);
  ASSERT_TRUE(RunUntil([&] { return !window->isActiveWindow(); }));
  window->move(60, 70);
  windowtest::RunFor(150);  // three ticks of its timer
  ASSERT_NE(artwork_.window(), nullptr) << "the grab is no loss";

  systemFocusStays_ = false;
  ASSERT_TRUE(RunUntil([&] { return artwork_.window() == nullptr; }, 1000));
  EXPECT_EQ(Setting("preview_artwork_wnd_x"), 60);
  EXPECT_EQ(Setting("preview_artwork_wnd_y"), 70);
}

}  // namespace
