// Raising a window on Wayland asks the compositor for a token of the
// window's own; a compositor that never answers (here one that is stopped)
// does not keep the request, its token or the poll alive past its 5 s.
#include "platform/window_activation.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <functional>

#include "support/wayland_session.h"

namespace {

// Runs the event loop until done() holds or ms have passed.
bool RunEventsUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

TEST(WindowActivation, ARequestTheCompositorNeverAnswersEndsAfterItsTime) {
  testsupport::WaylandCompositor compositor;
  if (std::string why = compositor.Start(); !why.empty()) GTEST_SKIP() << why;
  ::setenv("QT_QPA_PLATFORM", "wayland", 1);
  ::setenv("WAYLAND_DISPLAY", compositor.socket().c_str(), 1);
  ::unsetenv("DISPLAY");
  int argc = 1;
  char name[] = "window_activation_test";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  {
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(
        RunEventsUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 5000));

    // Answered: nothing is left outstanding.
    platform::ActivateWindow(&window, "");
    EXPECT_TRUE(RunEventsUntil([] { return platform::OutstandingActivationRequests() == 0; }, 3000));

    ASSERT_TRUE(compositor.Signal(SIGSTOP));
    platform::ActivateWindow(&window, "");
    RunEventsUntil([] { return false; }, 200);
    EXPECT_EQ(platform::OutstandingActivationRequests(), 1u);
    // Given up after its 5 s; the limit only keeps a failure from hanging.
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(RunEventsUntil([] { return platform::OutstandingActivationRequests() == 0; }, 15000));
    EXPECT_GE(waited.elapsed(), 4000);
    ASSERT_TRUE(compositor.Signal(SIGCONT));
  }
}

}  // namespace
