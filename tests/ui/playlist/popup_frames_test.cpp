// The frames of the small windows, as their templates give them: a caption
// and a close box, no minimise or maximise box, and a sizing border only on
// the artwork preview and the properties window.
#include <gtest/gtest.h>

#include <QWindow>
#include <functional>
#include <memory>

#include "playlist_test_support.h"
#include "ui/main/engine_control.h"
#include "ui/main/load_window.h"
#include "ui/playlist/find_window.h"
#include "ui/playlist/playlist_panel.h"
#include "ui/playlist/program_file_tasks.h"

namespace {

class IdleLoadJob : public ui::LoadJobStatus {
 public:
  bool IsPending() override { return true; }
  int Percent() override { return 0; }
  void Cancel() override {}
};

class PopupFrames : public pltest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    auto& panel = MakePanel();
    ::playlist::PlaylistRows rows = pltest::MakeRows({"one"});
    panel.AppendRows(rows);
  }

  // The row windows open for the selected rows (the find window leaves none
  // selected).
  QWidget* OpenForTheRow(int command) {
    panel_->SetRowState(0, true, true);
    panel_->OnCommand(command);
    return command == 40371 ? panel_->ArtworkWindowShown() : panel_->PropertiesWindowShown();
  }

  ui::playlist::ProgramFileTasks fileTasks_;
  IdleLoadJob loadJob_;
};

struct FrameCase {
  const char* caption;
  bool resizable;
  // Opens the window, owned by the panel's parent window.
  std::function<QWidget*()> open;
};

TEST_F(PopupFrames, HaveACaptionAndACloseBoxAndNoMinimiseOrMaximiseBox) {
  const FrameCase cases[] = {
      {"File progress", false,
       [this] { return ui::playlist::CreateFileTasksProgressWindow(&fileTasks_, parent_.get()); }},
      {"Loading media file", false, [this] { return new ui::LoadWindow(loadJob_, parent_.get()); }},
      {"Find", false, [this] { return new ui::playlist::FindWindow(*panel_, parent_.get()); }},
      {"Preview artwork | Loading...", true, [this] { return OpenForTheRow(40371); }},
      {"Properties | Loading...", true, [this] { return OpenForTheRow(40368); }},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.caption);
    QWidget* window = c.open();
    ASSERT_NE(window, nullptr);
    const std::unique_ptr<QWidget> closeAtTheEnd(window);
    window->show();
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), c.caption);
    ASSERT_NE(window->parentWidget(), nullptr);
    EXPECT_EQ(window->parentWidget()->window(), parent_.get()) << "owned by the main window";

    // The flags of the native window, as the window manager is told them.
    const Qt::WindowFlags flags = window->windowHandle()->flags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->minimumSize() != window->maximumSize(), c.resizable) << "a sizing border";
  }
}

}  // namespace
