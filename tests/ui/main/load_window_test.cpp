/*
 * Tests the window that shows a media file loading, opened through the main window's modal-window
 * timer and never built directly here. The fake engine's job is the shared state: a test marks it
 * pending, a tick opens the window, and the window later goes away by itself or through a cancel.
 * The last test covers a shut-down with the window still up.
 */
#include "ui/main/load_window.h"

#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>

#include "main_window_fixture.h"

namespace testui {
namespace {

class LoadWindowTest : public MainWindowTest {
 protected:
  // Runs the tick by hand instead of waiting for the real timer. Start() must come first, as app_
  // is null until then.
  void OpenThroughTheMainWindow() {
    engine_.job.pending = true;
    app_->OnTimer(ui::kTimerModalWindows);
  }
};

TEST_F(LoadWindowTest, OpensWhilePendingAndClosesWithinATick) {
  Start();
  app_->OnTimer(ui::kTimerModalWindows);
  EXPECT_EQ(ui::LoadWindowHandle(), nullptr) << "no job, no window";
  OpenThroughTheMainWindow();
  ui::LoadWindow* window = ui::LoadWindowHandle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), "Loading media file");
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->pos(), QPoint(50, 50)) << "first use";
  EXPECT_EQ(window->size(), QSize(367, 35));
  EXPECT_EQ(window->progressBar()->geometry(), QRect(6, 6, 271, 22));
  EXPECT_EQ(window->cancelButton()->text().toStdString(), "Cancel");
  app_->OnTimer(ui::kTimerModalWindows);
  EXPECT_EQ(ui::LoadWindowHandle(), window) << "opened once";

  engine_.job.percent = 42;
  EXPECT_TRUE(RunEventsUntil([window] { return window->progressBar()->value() == 42; }));
  EXPECT_TRUE(app_->timers.IsRunning(ui::kTimerModalWindows)) << "the main window's timers go on";

  // Moved before the job ends, so that the settings must hold 210 and 220 and not the 50, 50 of
  // first use.
  window->move(210, 220);
  engine_.job.pending = false;
  EXPECT_TRUE(RunEventsUntil([] { return ui::LoadWindowHandle() == nullptr; })) << "closed by its own timer";
  EXPECT_EQ(engine_.job.cancels, 0);
  EXPECT_EQ(Setting("preferences", "load_wnd_x"), 210);
  EXPECT_EQ(Setting("preferences", "load_wnd_y"), 220);

  OpenThroughTheMainWindow();
  ASSERT_NE(ui::LoadWindowHandle(), nullptr);
  EXPECT_EQ(ui::LoadWindowHandle()->pos(), QPoint(210, 220)) << "the last position comes back";
}

TEST_F(LoadWindowTest, CancelEscAndTheCloseBoxAbortTheJob) {
  Start();
  const std::function<void(ui::LoadWindow*)> ways[] = {
      [](ui::LoadWindow* w) { w->cancelButton()->click(); },
      [](ui::LoadWindow* w) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &escape);
      },
      [](ui::LoadWindow* w) { w->close(); },
  };
  int expectedCancels = 0;
  for (const auto& way : ways) {
    OpenThroughTheMainWindow();
    ui::LoadWindow* window = ui::LoadWindowHandle();
    ASSERT_NE(window, nullptr);
    // The round before left this true; without the reset the check below could pass on a stale
    // flag.
    engine_.job.aborted = false;
    way(window);
    // Counts 1, 2, 3 over the rounds, so a way that cancels twice or not at all fails.
    EXPECT_EQ(engine_.job.cancels, ++expectedCancels);
    EXPECT_TRUE(engine_.job.aborted);
    EXPECT_FALSE(engine_.job.pending);
    EXPECT_EQ(ui::LoadWindowHandle(), nullptr) << "closed at once";
    RunEventsFor(10);
  }
}

TEST_F(LoadWindowTest, QuittingWithTheWindowUpClosesItFirst) {
  Start();
  OpenThroughTheMainWindow();
  ASSERT_NE(ui::LoadWindowHandle(), nullptr);
  // Emptied so that entries 0 and 1 are the first calls of the shut-down.
  log_.clear();
  Stop();
  EXPECT_EQ(ui::LoadWindowHandle(), nullptr);
  ASSERT_GE(log_.size(), 2u);
  EXPECT_EQ(log_[0], "FileTasks FinishForExit");
  EXPECT_EQ(log_[1], "AbortLoadJobForExit");
}

}  // namespace
}  // namespace testui
