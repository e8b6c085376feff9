// Finding rows by title: the matching, the stepping with wrap-around, and the
// find window's keys, titles, closing and saved selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "playlist/playlist_find.h"
#include "playlist_test_support.h"
#include "ui/kit/focus_loss.h"
#include "ui/playlist/find_window.h"

namespace {

using namespace ::playlist;
using pltest::SelectedTitles;
using Names = std::vector<std::string>;

TEST(PlaylistFind, SubstringsMatchAsciiLettersInEitherCase) {
  EXPECT_TRUE(ContainsIgnoringAsciiCase("Love Song", "LOVE"));
  EXPECT_TRUE(ContainsIgnoringAsciiCase("Glove", "love"));
  EXPECT_FALSE(ContainsIgnoringAsciiCase("Other", "love"));
  EXPECT_FALSE(ContainsIgnoringAsciiCase("anything", ""));
  EXPECT_FALSE(ContainsIgnoringAsciiCase("\xC3\xA9t\xC3\xA9", "\xC3\x89"));  // only ASCII folds
  EXPECT_FALSE(ContainsIgnoringAsciiCase("ab", "abc"));
}

TEST(PlaylistFind, StepsWrapAndSavedRowsThatAreGoneAreSkipped) {
  PlaylistRows rows = pltest::MakeRows({"Love Song", "Glove", "Other"});
  FindMatches matches;
  EXPECT_EQ(FindFirst(rows, matches, "LOVE"), 2);
  EXPECT_EQ(SelectedTitles(rows), (Names{"Love Song", "Glove"}));
  EXPECT_EQ(rows.FocusedRow(), 0);
  EXPECT_EQ(FindWindowTitle(matches, 4), "Find | #1 1:2");
  EXPECT_EQ(FindNext(rows, matches), 1);
  EXPECT_EQ(FindWindowTitle(matches, 4), "Find | #2 2:2");
  EXPECT_EQ(FindNext(rows, matches), 0);
  EXPECT_EQ(FindPrevious(rows, matches), 1);
  EXPECT_EQ(FindWindowTitle(matches, 0), "Find");
  EXPECT_EQ(FindFirst(rows, matches, "zzz"), 0);
  EXPECT_EQ(FindWindowTitle(matches, 3), "Find | Zero");
  EXPECT_EQ(FindNext(rows, matches), -1);

  SavedSelection saved{{0, 2, 7}, 9};  // rows 7 and 9 are gone by now
  RestoreSelection(rows, saved);
  EXPECT_EQ(SelectedTitles(rows), (Names{"Love Song", "Other"}));
  EXPECT_EQ(rows.FocusedRow(), -1);
}

class PlaylistFindWindow : public pltest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    auto& panel = MakePanel();
    PlaylistRows rows = pltest::MakeRows({"Love Song", "Glove", "Other"});
    panel.AppendRows(rows);
    panel.SetRowState(2, true, true);  // the selection before the window opens
  }
  ui::playlist::FindWindow* Open() {
    window_ = new ui::playlist::FindWindow(*panel_, parent_.get());
    window_->show();
    window_->activateWindow();
    window_->Edit()->setFocus();
    pltest::RunUntil([&] { return QApplication::focusWidget() == window_->Edit(); }, 2000);
    return window_;
  }
  void Type(const QString& text) {
    window_->Edit()->setText(text);
    window_->OnTimer();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window_->Edit(), key, modifiers);
  }
  std::string Title() const { return window_->windowTitle().toStdString(); }

  QPointer<ui::playlist::FindWindow> window_;
};

TEST_F(PlaylistFindWindow, TypingSelectsMatchesAndEnterStepsThroughThem) {
  Open();
  EXPECT_TRUE(SelectedTitles(panel_->Rows()).empty());  // cleared at once
  EXPECT_EQ(Title(), "Find");
  Type("LOVE");
  EXPECT_EQ(Title(), "Find | #1 1:2");
  EXPECT_EQ(SelectedTitles(panel_->Rows()), (Names{"Love Song", "Glove"}));
  Key(Qt::Key_Return);
  EXPECT_EQ(Title(), "Find | #2 2:2");
  EXPECT_EQ(panel_->Rows().FocusedRow(), 1);
  Key(Qt::Key_Return);
  EXPECT_EQ(Title(), "Find | #1 1:2");
  Key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(Title(), "Find | #2 2:2");
  // Only a change of length searches again.
  window_->Edit()->setText("GLOV");
  window_->OnTimer();
  EXPECT_EQ(Title(), "Find | #2 2:2");
  Type("xyz12");
  EXPECT_EQ(Title(), "Find | Zero");
  EXPECT_TRUE(SelectedTitles(panel_->Rows()).empty());
  Key(Qt::Key_Return);
  EXPECT_EQ(Title(), "Find | Zero");
  ASSERT_TRUE(window_);
}

TEST_F(PlaylistFindWindow, CtrlEnterKeepsTheCurrentMatchOrBringsBackTheSelection) {
  Open();
  Type("love");
  Key(Qt::Key_Return);
  Key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(pltest::RunUntil([&] { return window_.isNull(); }));
  EXPECT_EQ(SelectedTitles(panel_->Rows()), (Names{"Glove"}));
  EXPECT_EQ(panel_->Rows().FocusedRow(), 1);
  EXPECT_TRUE(panel_->Matches().rows.empty());

  Open();  // the last search had text: the first tick searches the empty text
  window_->OnTimer();
  EXPECT_EQ(panel_->FindLastLength(), 0);
  Key(Qt::Key_Return, Qt::ControlModifier);  // empty text: the earlier selection
  EXPECT_TRUE(pltest::RunUntil([&] { return window_.isNull(); }));
  EXPECT_EQ(SelectedTitles(panel_->Rows()), (Names{"Glove"}));
  EXPECT_EQ(panel_->Rows().FocusedRow(), 1);
}

// Keys that come before the tick that would search the text in the box (a
// busy UI, a quick user) act on that text's matches.
TEST_F(PlaylistFindWindow, EnterBeforeTheTickActsOnTheTextInTheBox) {
  Open();
  Type("Gl");
  EXPECT_EQ(Title(), "Find | #2 1:1");
  window_->Edit()->setText("LOVE");
  Key(Qt::Key_Return);
  EXPECT_EQ(Title(), "Find | #2 2:2");
  EXPECT_EQ(SelectedTitles(panel_->Rows()), (Names{"Love Song", "Glove"}));
  EXPECT_EQ(panel_->FindLastLength(), 4);
  window_->OnTimer();  // the tick finds nothing new to search
  EXPECT_EQ(Title(), "Find | #2 2:2");

  window_->Edit()->setText("Other");
  Key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(pltest::RunUntil([&] { return window_.isNull(); }));
  EXPECT_EQ(SelectedTitles(panel_->Rows()), (Names{"Other"}));
  EXPECT_EQ(panel_->Rows().FocusedRow(), 2);
}

TEST_F(PlaylistFindWindow, EscapeRestoresAndLosingTheFocusKeepsTheMatches) {
  Open();
  Type("love");
  Key(Qt::Key_Escape);
  EXPECT_TRUE(pltest::RunUntil([&] { return window_.isNull(); }));
  EXPECT_EQ(SelectedTitles(panel_->Rows()), (Names{"Other"}));
  EXPECT_EQ(panel_->Rows().FocusedRow(), 2);

  Open();
  Type("ove");
  window_->move(120, 80);
  panel_->ListControl()->activateWindow();
  panel_->ListControl()->setFocus();
  pltest::RunUntil([&] { return QApplication::focusWidget() != window_->Edit(); }, 2000);
  window_->OnTimer();
  EXPECT_TRUE(pltest::RunUntil([&] { return window_.isNull(); }));
  EXPECT_EQ(SelectedTitles(panel_->Rows()), (Names{"Love Song", "Glove"}));
  EXPECT_EQ(Setting("find_wnd_x"), 120);
  EXPECT_EQ(Setting("find_wnd_y"), 80);
}

// During a window manager's move or resize Qt reports no active window,
// while the window system's focus stays on the find window.
TEST_F(PlaylistFindWindow, BeingMovedIsNoLossOfFocus) {
  bool systemFocusStays = true;
  ui::SetSystemFocusQuery(
      [&](const QWidget* window) { return systemFocusStays && window == window_.data(); });
  Open();
  Type("ove");
  QApplication::setActiveWindow(nullptr);
  ASSERT_TRUE(pltest::RunUntil([&] { return QApplication::focusWidget() == nullptr; }, 2000));
  window_->move(140, 90);
  window_->OnTimer();
  pltest::RunUntil([] { return false; }, 120);
  ASSERT_FALSE(window_.isNull()) << "the grab is no loss";

  // The grab ends with the focus on another window.
  systemFocusStays = false;
  window_->OnTimer();
  EXPECT_TRUE(pltest::RunUntil([&] { return window_.isNull(); }));
  ui::SetSystemFocusQuery(nullptr);
  EXPECT_EQ(SelectedTitles(panel_->Rows()), (Names{"Love Song", "Glove"}));
  EXPECT_EQ(Setting("find_wnd_x"), 140);
  EXPECT_EQ(Setting("find_wnd_y"), 90);
}

TEST_F(PlaylistFindWindow, NoCloseBeforeTheTextBoxHadTheFocus) {
  window_ = new ui::playlist::FindWindow(*panel_, parent_.get());
  // A small popup of the main window: owned, of one size, a close box only.
  EXPECT_EQ(window_->windowType(), Qt::Dialog);
  EXPECT_EQ(window_->parentWidget(), parent_.get());
  EXPECT_EQ(window_->minimumSize(), QSize(208, 22));
  EXPECT_EQ(window_->maximumSize(), QSize(208, 22));
  EXPECT_EQ(window_->windowFlags() &
                (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
            Qt::WindowCloseButtonHint);
  panel_->ListControl()->setFocus();
  window_->OnTimer();
  EXPECT_FALSE(window_.isNull());
  EXPECT_EQ(window_->pos(), QPoint(0, 50));  // a fresh settings file
  window_->close();
}

}  // namespace
