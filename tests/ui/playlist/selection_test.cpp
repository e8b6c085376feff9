// The selection lives in the row store: the list paints it from there, Qt's
// selection model never holds a copy of it, the stretch of Shift+click and
// Shift+arrows gives rows back their earlier states as it shrinks, and at a
// DJ's library size a find and a key cost a pass over the rows at most.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "playlist_test_support.h"
#include "ui/playlist/find_window.h"
#include "ui/playlist/playlist_list_view.h"

namespace {

using namespace ::playlist;
using pltest::SelectedTitles;
using Names = std::vector<std::string>;

class PlaylistSelectionTest : public pltest::PanelTest {
 protected:
  QPoint RowPoint(int row) const {
    auto* view = panel_->View();
    return QPoint(20, view->rowViewportPosition(row) + view->rowHeight(row) / 2);
  }
  bool QtHoldsNoSelection() const { return panel_->View()->selectionModel()->selection().isEmpty(); }
};

TEST_F(PlaylistSelectionTest, TheListPaintsTheStoresSelection) {
  auto& panel = PanelWith({"A", "B", "C"});
  panel.View()->LayOutNow();
  const QColor unselected = panel.View()->viewport()->grab().toImage().pixelColor(RowPoint(1));
  panel.SetRowState(1, true, true);
  const QImage shown = panel.View()->viewport()->grab().toImage();
  EXPECT_NE(shown.pixelColor(RowPoint(1)), unselected);
  EXPECT_EQ(shown.pixelColor(RowPoint(0)), unselected);
  EXPECT_EQ(shown.pixelColor(RowPoint(2)), unselected);
  EXPECT_TRUE(QtHoldsNoSelection());
}

// As a list's: the stretch runs from the anchor (the last row clicked without
// Shift) to the row reached, on top of what was selected before it.
TEST_F(PlaylistSelectionTest, TheShiftStretchGivesRowsBackTheirStatesAsItShrinks) {
  auto& panel = PanelWith({"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"});
  QWidget* viewport = panel.View()->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(2));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, RowPoint(6));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, RowPoint(4));
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"r2", "r4", "r5", "r6"}));
  QTest::keyClick(panel.View(), Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"r2", "r3", "r4", "r5", "r6"}));
  QTest::keyClick(panel.View(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(panel.View(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"r2", "r5", "r6"}));
  QTest::keyClick(panel.View(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(panel.View(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"r2", "r6", "r7"}));
  EXPECT_EQ(panel.Rows().FocusedRow(), 7);

  // An operation of the panel ends the stretch: a later one starts afresh.
  panel.InvertSelection();
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"r0", "r1", "r3", "r4", "r5"}));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(2));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, RowPoint(4));
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"r2", "r3", "r4"}));
  EXPECT_TRUE(QtHoldsNoSelection());
}

// A common word of a large library: many matches in scattered runs. Through
// Qt's selection model each search and each key compared every run with
// every other; from the store they cost a pass over the rows, or one row.
TEST_F(PlaylistSelectionTest, AFindWithManyScatteredMatchesAndAKeyCostAPassAtMost) {
  constexpr int kRows = 100000;
  Names titles;
  titles.reserve(kRows);
  for (int i = 0; i < kRows; ++i) titles.push_back((i / 2) % 5 == 0 ? "Amber " + std::to_string(i) : "Coral");
  auto& panel = PanelWith(titles);
  QElapsedTimer clock;
  clock.start();

  QPointer<ui::playlist::FindWindow> window = new ui::playlist::FindWindow(panel, parent_.get());
  window->show();
  window->activateWindow();
  window->Edit()->setFocus();
  ASSERT_TRUE(pltest::RunUntil([&] { return QApplication::focusWidget() == window->Edit(); }, 5000));
  const uint64_t beforeFind = panel.Rows().StateVisits();
  int searches = 0;
  for (const char* text : {"a", "am", "amb", "ambe", "amber"}) {
    window->Edit()->setText(QString::fromUtf8(text));
    window->OnTimer();
    ++searches;
  }
  EXPECT_EQ(window->windowTitle().toStdString(), "Find | #1 1:20000");
  EXPECT_LE(panel.Rows().StateVisits() - beforeFind, 3ull * kRows * searches);
  EXPECT_TRUE(QtHoldsNoSelection());

  // The list takes the focus: the window closes, the matches stay selected
  // with the focus on the first, and Down moves from there.
  panel.View()->activateWindow();
  panel.View()->setFocus();
  ASSERT_TRUE(pltest::RunUntil([&] { return QApplication::focusWidget() == panel.View(); }, 5000));
  window->OnTimer();
  ASSERT_TRUE(pltest::RunUntil([&] { return window.isNull(); }));
  ASSERT_EQ(SelectedTitles(panel.Rows()).size(), 20000u);
  ASSERT_EQ(panel.Rows().FocusedRow(), 0);
  const uint64_t beforeKey = panel.Rows().StateVisits();
  QTest::keyClick(panel.View(), Qt::Key_Down);
  EXPECT_LE(panel.Rows().StateVisits() - beforeKey, 2ull * kRows);
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"Amber 1"}));
  const uint64_t beforeSecondKey = panel.Rows().StateVisits();
  QTest::keyClick(panel.View(), Qt::Key_Down);
  EXPECT_LE(panel.Rows().StateVisits() - beforeSecondKey, 16u) << "a focus move costs one row";
  EXPECT_EQ(panel.Rows().FocusedRow(), 2);
  EXPECT_TRUE(QtHoldsNoSelection());
  // Only a hang guard, far over the sanitizer build on a busy machine.
  EXPECT_LT(clock.elapsed(), 120000);
}

}  // namespace
