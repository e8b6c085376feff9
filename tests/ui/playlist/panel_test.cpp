// The playlist panel: its columns and their settings, menus, dropped files,
// the track clipboard, dragging rows, the row actions and the automatic
// playlist.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <mutex>

#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "platform/message_service.h"
#include "playlist/automatic_playlist.h"
#include "playlist_test_support.h"
#include "ui/playlist/playlist_column_table.h"
#include "ui/playlist/playlist_list_view.h"
#include "ui/playlist/playlist_panel.h"

namespace {

using namespace ::playlist;
using pltest::SelectedTitles;
using pltest::Titles;
using ui::playlist::ColumnOrder;
using Names = std::vector<std::string>;

// Fixture for the panel tests. The base supplies the temporary folder, the settings and a host
// that records what the panel asks of the main window, and the helpers here add menus, row
// positions and the clipboard.
class PlaylistPanelTest : public pltest::PanelTest {
 protected:
  // Puts a recorder in place of the presenter, so a menu that the panel opens is noted for the
  // test to look into.
  void RecordMenus() {
    panel_->SetMenuPresenter([this](QMenu* menu, const QPoint&) { opened_.push_back(menu); });
  }
  // A point in viewport coordinates: 20 pixels in, halfway down the row. It holds only for the
  // current scroll position and must be asked for again after scrolling.
  QPoint RowPoint(int row) const {
    auto* view = panel_->View();
    return QPoint(20, view->rowViewportPosition(row) + view->rowHeight(row) / 2);
  }
  // Gives -1 when there is no player or no clipboard, so that case differs from a clipboard of 0
  // bytes. The player's global state is read under its lock.
  int HeldClipboardBytes() {
    std::lock_guard<engine::GlobalStateMutex> hold(engine::GlobalStateLock());
    engine::Player* player = engine::ThePlayer();
    return player && player->trackClipboard ? player->trackClipboard->GetSize() : -1;
  }

  std::vector<QMenu*> opened_;
};

TEST_F(PlaylistPanelTest, ColumnOrderAndWidthsComeBackAtTheNextStart) {
  // With 0 here the panel takes the saved order and widths; otherwise the default set would
  // override them.
  SetSetting("pl_defcol", 0);
  auto& panel = MakePanel();
  ColumnOrder order{};
  // Turns the order by five places over 18 columns: display position 0 gets column 5, and position
  // 17 gets (17 + 5) % 18 = 4.
  for (int display = 0; display < kPlaylistColumnCount; ++display)
    order[display] = (display + 5) % kPlaylistColumnCount;
  panel.SetDisplayOrder(order);
  panel.SetColumnWidth(kColumnTitle, 333);
  panel.SetColumnWidth(kColumnLength, 0);
  // The settings are read back only after the panel is gone, since its end is what has to have
  // written them.
  DestroyPanel();
  EXPECT_EQ(Setting("pl_column_order_00"), 5);
  EXPECT_EQ(Setting("pl_column_order_17"), 4);
  EXPECT_EQ(Setting("pl_column_width_02"), 333);
  EXPECT_EQ(Setting("pl_column_width_05"), 0);

  auto& again = MakePanel();
  EXPECT_EQ(again.DisplayOrder(), order);
  EXPECT_EQ(again.ColumnWidth(kColumnTitle), 333);
  EXPECT_EQ(again.ColumnWidth(kColumnLength), 0);
  // A width of 0 is how a hidden column is saved, so the header section must come back hidden, not
  // just very narrow.
  EXPECT_TRUE(again.View()->horizontalHeader()->isSectionHidden(kColumnLength));
  EXPECT_EQ(again.ColumnWidth(kColumnType), 50);
}

TEST_F(PlaylistPanelTest, SavedOrdersAreUsedOnlyAsPermutationsAndWidthsAreNeverNegative) {
  SetSetting("pl_defcol", 0);
  // Position 2 ("Title") at display position 0, position 0 at 2.
  SetSetting("pl_column_order_00", 2);
  SetSetting("pl_column_order_02", 0);
  // Position 3 is Artist. The negative width is dropped for the column's default of 200, not cut
  // to 0, which would hide the column.
  SetSetting("pl_column_width_03", -40);
  auto& panel = MakePanel();
  EXPECT_EQ(panel.DisplayOrder()[0], kColumnTitle);
  EXPECT_EQ(panel.View()->horizontalHeader()->logicalIndex(0), kColumnTitle);
  EXPECT_EQ(panel.ColumnWidth(kColumnArtist), 200);
  DestroyPanel();

  // Set after the first panel is gone, so that its saving cannot overwrite the value. Display
  // position 0 still holds 2, so the order is no permutation, and the whole of it falls back to
  // column n at position n.
  SetSetting("pl_column_order_05", 2);  // 2 twice now
  auto& broken = MakePanel();
  for (int display = 0; display < kPlaylistColumnCount; ++display)
    EXPECT_EQ(broken.DisplayOrder()[display], display);
}

// No pl_defcol is set here, so the panel starts with the default set of columns, whatever widths
// were saved.
TEST_F(PlaylistPanelTest, DefaultColumnsUntilTheFirstToggleAndTogglesGiveDefaultWidths) {
  SetSetting("pl_column_width_06", 120);  // Genre, overridden by the default set
  auto& panel = MakePanel();
  const int shown[] = {kColumnIndex,  kColumnTitle,   kColumnArtist,     kColumnAlbum,
                       kColumnLength, kColumnBitrate, kColumnSampleRate, kColumnFileSize};
  // Checks every column, so one shown by mistake fails as surely as one missing. Genre must be
  // hidden in spite of its saved 120.
  for (int position = 0; position < kPlaylistColumnCount; ++position) {
    const bool visible = std::find(std::begin(shown), std::end(shown), position) != std::end(shown);
    EXPECT_EQ(panel.ColumnWidth(position) != 0, visible) << position;
  }
  RecordMenus();
  // The header menu ticks the shown columns, rows or not.
  panel.OnHeaderContextMenu(QPoint(10, 10));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_TRUE(panel.MenuAction(panel.HeaderMenu(), 40150)->isChecked());   // Title
  EXPECT_FALSE(panel.MenuAction(panel.HeaderMenu(), 40154)->isChecked());  // Genre
  EXPECT_FALSE(panel.MenuAction(panel.HeaderMenu(), 40148)->isEnabled());

  panel.SetColumnWidth(kColumnTitle, 280);
  panel.OnCommand(40150);  // ticked: hidden
  EXPECT_EQ(panel.ColumnWidth(kColumnTitle), 0);
  // The first toggle ends the use of the default set, so that the user's own columns are used from
  // the next start on.
  EXPECT_EQ(Setting("pl_defcol"), 0);
  // Opening the menu again brings its ticks up to date before the next command. Title is now
  // hidden, so the same command shows it, at the default 200 and not at the 280 it had before.
  panel.OnHeaderContextMenu(QPoint(10, 10));
  panel.OnCommand(40150);  // not ticked: back at its default width
  EXPECT_EQ(panel.ColumnWidth(kColumnTitle), 200);
  panel.OnCommand(40154);
  EXPECT_EQ(panel.ColumnWidth(kColumnGenre), 80);
  // This command goes back to the default set: Genre, just shown at 80, is hidden again.
  panel.OnCommand(40370);
  EXPECT_EQ(panel.ColumnWidth(kColumnGenre), 0);
}

TEST_F(PlaylistPanelTest, TheRowMenuNeedsASelectionAndKnowsTheClipboard) {
  auto& panel = PanelWith({"A", "B", "C"});
  RecordMenus();
  // Without a selection the presenter is not called at all, so no menu is recorded.
  panel.OnRowsContextMenu(QPoint(5, 5));
  EXPECT_TRUE(opened_.empty());
  panel.SetRowState(1, true, true);
  panel.OnRowsContextMenu(QPoint(5, 5));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], panel.RowMenu());
  // 40362 is paste, which stays disabled as long as the track clipboard holds nothing.
  EXPECT_FALSE(panel.MenuAction(panel.RowMenu(), 40362)->isEnabled());
  EXPECT_TRUE(panel.MenuAction(panel.RowMenu(), 40372)->isEnabled());
  EXPECT_EQ(panel.MenuAction(panel.RowMenu(), 40372)->text().toStdString(), "Load to deck &A\t Shift+Left");
  panel.CopySelected();
  // The menu is opened again because the enabled state is checked as it opens; after the copy,
  // paste is available.
  panel.OnRowsContextMenu(QPoint(5, 5));
  EXPECT_TRUE(panel.MenuAction(panel.RowMenu(), 40362)->isEnabled());

  // The row menu's cut, copy and paste go to the main window's commands.
  panel.MenuAction(panel.RowMenu(), 40360)->trigger();
  panel.OnCommand(40361);
  panel.OnCommand(40362);
  // Each of the three commands reaches the host as the number three lower: 40360 as 40357, 40361
  // as 40358 and 40362 as 40359. The panel itself changes no rows here.
  EXPECT_EQ(host_.commands, (std::vector<int>{40357, 40358, 40359}));

  panel.ShowSortMenu();
  EXPECT_EQ(opened_.back(), panel.SortMenu());
  EXPECT_FALSE(panel.MenuAction(panel.SortMenu(), 40167)->isEnabled());
  panel.MenuAction(panel.SortMenu(), 40169)->trigger();  // Title
  EXPECT_EQ(Titles(panel.Rows()), (Names{"A", "B", "C"}));
  // The first sort by Title left the rows ascending, as they already were; the same command again
  // turns the order round.
  panel.OnCommand(40169);
  EXPECT_EQ(Titles(panel.Rows()), (Names{"C", "B", "A"}));
}

TEST_F(PlaylistPanelTest, ClipboardActionsFlashTheirByteCounts) {
  auto& panel = PanelWith({"A", "B", "C", "D", "E", "F", "G", "H"});
  panel.CopySelected();  // nothing selected: no clipboard, no message
  EXPECT_EQ(HeldClipboardBytes(), -1);
  EXPECT_TRUE(host_.flashes.empty());

  panel.SetRowState(3, true, false);
  panel.SetRowState(7, true, false);
  panel.CopySelected();
  // The expected message is built from the clipboard's real size, so the test does not depend on
  // how rows are stored in it.
  const int bytes = HeldClipboardBytes();
  ASSERT_GT(bytes, 0);
  EXPECT_EQ(host_.flashes.back(), "| Copied " + std::to_string(bytes) + " bytes");

  panel.SelectNone();
  panel.SetRowState(1, false, true);
  panel.PasteClipboard();  // focused but not selected: nothing
  EXPECT_EQ(panel.Rows().RowCount(), 8);
  panel.SetRowState(1, true, true);
  panel.PasteClipboard();
  // The copied D and H go in at the focused row 1, pushing B down. They become the selection, and
  // the focus lands on the last of them, row 2.
  EXPECT_EQ(Titles(panel.Rows()), (Names{"A", "D", "H", "B", "C", "D", "E", "F", "G", "H"}));
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"D", "H"}));
  EXPECT_EQ(panel.Rows().FocusedRow(), 2);
  EXPECT_EQ(host_.flashes.back(), "| Pasted " + std::to_string(bytes) + " bytes");
  EXPECT_TRUE(pltest::Numbered(panel.Rows()));
  // The view's current row follows the store's focus.
  EXPECT_EQ(panel.View()->selectionModel()->currentIndex().row(), 2);

  // The pasted rows 1 and 2 are still selected, so cutting them gives the first eight rows back.
  // The size is asked for anew, as the cut fills the clipboard again.
  panel.CutSelected();
  EXPECT_EQ(Titles(panel.Rows()), (Names{"A", "B", "C", "D", "E", "F", "G", "H"}));
  EXPECT_EQ(host_.flashes.back(), "| Cut " + std::to_string(HeldClipboardBytes()) + " bytes");
}

TEST_F(PlaylistPanelTest, DropsAppendAndSelectTheNewRows) {
  // Lets paths under /elsewhere, where the test creates no files, be taken as media.
  pltest::ServeAnyMediaPath(true);
  const std::string folder = dir_.File("drop");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((folder + "/sub").c_str(), 0755), 0);
  for (const char* name : {"b.mp3", "A.flac", "sub/c.MP3", "d.wav"})
    ASSERT_TRUE(testsupport::WriteFileBytes(folder + "/" + name, "x"));
  const std::string empty = dir_.File("empty");
  ASSERT_EQ(::mkdir(empty.c_str(), 0755), 0);

  auto& panel = PanelWith({"old1", "old2"});
  panel.SetRowState(0, true, true);
  // The folder gives its media in scan order, A.flac, b.mp3 and sub/c.MP3, without the .wav. The
  // single file follows, and the .txt adds no row.
  panel.OnDropFiles({folder, "/elsewhere/single.flac", "/elsewhere/refused.txt"});
  EXPECT_EQ(Titles(panel.Rows()), (Names{"old1", "old2", "A.flac", "b.mp3", "c.MP3", "single.flac"}));
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"A.flac", "b.mp3", "c.MP3", "single.flac"}));
  // The focus goes to the last row added: two old rows and four new ones make that row 5.
  EXPECT_EQ(panel.Rows().FocusedRow(), 5);
  EXPECT_TRUE(pltest::Numbered(panel.Rows()));

  // A drop that adds nothing still clears the selection, but the focus stays where it was.
  panel.OnDropFiles({empty});
  EXPECT_TRUE(SelectedTitles(panel.Rows()).empty());
  EXPECT_EQ(panel.Rows().FocusedRow(), 5);
}

TEST_F(PlaylistPanelTest, DraggingTheSelectionMovesItOntoTheRowUnderThePointer) {
  auto& panel = PanelWith({"A", "B", "C", "D", "E", "F"});
  panel.SetRowState(2, true, true);
  panel.SetRowState(4, true, false);
  panel.SetRowState(5, true, false);
  QWidget* viewport = panel.View()->viewport();
  // Pressing on one of several selected rows must leave the selection alone, or the drag would
  // carry only that row. The first move to another row starts the drag.
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(4));
  QTest::mouseMove(viewport, RowPoint(3));
  ASSERT_TRUE(panel.IsDragging());
  QTest::mouseMove(viewport, RowPoint(2));
  // The title counts rows from 1, so the target row 2 is shown as 3.
  EXPECT_EQ(host_.titles.back(), "Bransomelle | Move to 3");
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(2));
  EXPECT_FALSE(panel.IsDragging());
  // The selected C, E and F gather from row 2 on in their old order, and D, the one unselected row
  // among them, ends up behind them.
  EXPECT_EQ(Titles(panel.Rows()), (Names{"A", "B", "C", "E", "F", "D"}));
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"C", "E", "F"}));
  EXPECT_TRUE(pltest::Numbered(panel.Rows()));

  // Below the last row: the title names no row and a drop moves nothing.
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(2));
  QTest::mouseMove(viewport, RowPoint(0));
  QTest::mouseMove(viewport, QPoint(20, viewport->height() - 2));
  EXPECT_EQ(host_.titles.back(), "Bransomelle ");
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(20, viewport->height() - 2));
  EXPECT_EQ(Titles(panel.Rows()), (Names{"A", "B", "C", "E", "F", "D"}));

  // The capture taken away (Escape): the release moves nothing.
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(2));
  QTest::mouseMove(viewport, RowPoint(1));
  ASSERT_TRUE(panel.IsDragging());
  // Giving up the mouse grab ends the drag, so the release over row 0 that follows finds nothing
  // to drop.
  viewport->releaseMouse();
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  EXPECT_FALSE(panel.IsDragging());
  EXPECT_EQ(Titles(panel.Rows()), (Names{"A", "B", "C", "E", "F", "D"}));

  // A click on a selected row without a drag selects that row alone.
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(3));
  // C, E and F were selected until now. The click narrows them to E, which the earlier presses on
  // selected rows must not do before a drag.
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"E"}));
  EXPECT_EQ(panel.Rows().FocusedRow(), 3);
}

TEST_F(PlaylistPanelTest, ClicksAndKeysOfTheListReachTheRows) {
  auto& panel = PanelWith({"A", "B", "C", "D"});
  QWidget* viewport = panel.View()->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(1));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, RowPoint(3));
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"B", "D"}));
  EXPECT_EQ(panel.Rows().FocusedRow(), 3);
  // A second Ctrl+click on B takes it out of the selection and leaves D, instead of selecting B
  // alone.
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, RowPoint(1));
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"D"}));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, RowPoint(1));
  // The Ctrl+click before this made it B and D again, so a plain click is seen to replace more
  // than one selected row.
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(2));
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"C"}));
  QTest::keyClick(panel.View(), Qt::Key_Down);
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"D"}));
  EXPECT_EQ(panel.Rows().FocusedRow(), 3);
  QTest::keyClick(panel.View(), Qt::Key_Up, Qt::ControlModifier);  // the focus alone
  EXPECT_EQ(panel.Rows().FocusedRow(), 2);
  // Ctrl+Space adds the focused row 2 to the selection without dropping D, which Ctrl+Up had left
  // selected.
  QTest::keyClick(panel.View(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(SelectedTitles(panel.Rows()), (Names{"C", "D"}));
  QTest::keyClick(panel.View(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(SelectedTitles(panel.Rows()).size(), 4u);
  QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  EXPECT_TRUE(host_.loads.empty());  // a double-click starts nothing

  // The header sorts by the clicked column.
  QHeaderView* header = panel.View()->horizontalHeader();
  // The header is clicked 5 pixels inside the Title section, found by column and not by a fixed
  // position. The first click sorts ascending and the second turns the order round.
  const int x = header->sectionViewportPosition(kColumnTitle) + 5;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
  EXPECT_EQ(Titles(panel.Rows()), (Names{"D", "C", "B", "A"}));
}

TEST_F(PlaylistPanelTest, ShiftWithTheWheelDoesNotScrollAndTheFocusStaysInSight) {
  Names many;
  for (int i = 0; i < 300; ++i) many.push_back("row " + std::to_string(i));
  auto& panel = PanelWith(many);
  QScrollBar* bar = panel.View()->verticalScrollBar();
  // Lays the rows out at once, so that the scroll bar's range covers all 300 of them before it is
  // checked.
  panel.View()->LayOutNow();
  ASSERT_GT(bar->maximum(), 0);
  auto wheel = [&](Qt::KeyboardModifiers modifiers) {
    QWidget* viewport = panel.View()->viewport();
    // An angle of -120 is one notch of the wheel towards the user, which normally scrolls down.
    // The event is handled before sendEvent returns, so the bar can be read right after.
    QWheelEvent event(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
  };
  wheel(Qt::ShiftModifier);
  EXPECT_EQ(bar->value(), 0);
  wheel(Qt::NoModifier);
  EXPECT_GT(bar->value(), 0);

  panel.SetRowState(250, true, true);
  // Row 250 moves to 251 and keeps the focus. The view starts near the top, so it has to scroll
  // for the row's top edge to lie between 0 and the viewport's height.
  panel.MoveSelectedDown();
  EXPECT_GT(panel.View()->rowViewportPosition(251), -1);
  EXPECT_LT(panel.View()->rowViewportPosition(251), panel.View()->viewport()->height());

  // A smaller panel keeps the focused row in sight.
  bar->setValue(0);
  // The bar was set back to 0 first, which puts row 251 out of sight, so only the resize can bring
  // it back.
  panel.Window()->resize(800, 150);
  pltest::RunUntil([&] { return panel.View()->viewport()->height() < 150; });
  EXPECT_GT(panel.View()->rowViewportPosition(251), -1);
  EXPECT_LT(panel.View()->rowViewportPosition(251), panel.View()->viewport()->height());
}

// The list's keys move by rows: the row reached has the focus and is
// selected; with Shift the rows from the clicked one up to it are.
TEST_F(PlaylistPanelTest, HomeEndAndPageKeysMoveByRows) {
  Names many;
  for (int i = 0; i < 60; ++i) many.push_back("row " + std::to_string(i));
  auto& panel = PanelWith(many);
  panel.Window()->resize(300, 400);  // narrower than the columns: the view could scroll sideways
  pltest::RunUntil([&] { return panel.View()->width() <= 300; });
  panel.View()->LayOutNow();
  // Only whole rows count. More than six are needed below so that row 5 can be clicked with the
  // view at the top and Page Up from there reaches row 0.
  const int pageRows = panel.View()->viewport()->height() / panel.View()->rowHeight(0);
  ASSERT_GT(pageRows, 6);
  auto range = [&](int first, int last) {
    Names names;
    for (int i = first; i <= last; ++i) names.push_back(many[static_cast<size_t>(i)]);
    return names;
  };
  // One key pressed with row 5 focused and selected. The selected range includes both its ends.
  struct Case {
    const char* label;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int focused;
    int firstSelected, lastSelected;
  };
  // Shift keeps row 5 as the anchor, so the ranges are 0 to 5 and 5 to 59. Page Up would go past
  // the start and stops at row 0.
  const Case cases[] = {
      {"Home", Qt::Key_Home, Qt::NoModifier, 0, 0, 0},
      {"End", Qt::Key_End, Qt::NoModifier, 59, 59, 59},
      {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 0, 0, 0},
      {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 59, 59, 59},
      {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier, 0, 0, 5},
      {"Shift+End", Qt::Key_End, Qt::ShiftModifier, 59, 5, 59},
      {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 0, 0, 0},
  };
  QScrollBar* sideways = panel.View()->horizontalScrollBar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The case before may have left the view at the bottom, where the point for row 5 would lie
    // outside the viewport.
    panel.View()->scrollToTop();
    QTest::mouseClick(panel.View()->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(5));
    ASSERT_EQ(panel.Rows().FocusedRow(), 5);
    QTest::keyClick(panel.View(), c.key, c.modifiers);
    EXPECT_EQ(panel.Rows().FocusedRow(), c.focused);
    EXPECT_EQ(SelectedTitles(panel.Rows()), range(c.firstSelected, c.lastSelected));
    // The columns are wider than the view, so a Home or End key that moved by columns would show
    // up as a sideways scroll.
    EXPECT_EQ(sideways->value(), 0);
  }

  // Page Down goes a page of rows down, and the row it reaches is loaded.
  panel.View()->scrollToTop();
  QTest::mouseClick(panel.View()->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  QTest::keyClick(panel.View(), Qt::Key_PageDown);
  const int reached = panel.Rows().FocusedRow();
  // One row of leeway either way, since a row cut off at the bottom may or may not count: with 15
  // whole rows, reaching 14, 15 or 16 passes.
  EXPECT_GE(reached, pageRows - 1);
  EXPECT_LE(reached, pageRows + 1);
  EXPECT_EQ(SelectedTitles(panel.Rows()), range(reached, reached));
  QTest::keyClick(panel.View(), Qt::Key_End, Qt::ControlModifier);
  // The panel hands out its rows as const. The test writes through that to give row 59 a path,
  // which is what gets loaded.
  PlaylistRows& rows = const_cast<PlaylistRows&>(panel.Rows());
  rows.SetCell(59, kColumnFilePath, dir_.File("59.flac"));
  panel.LoadToDeckA();
  ASSERT_EQ(host_.loads.size(), 1u);
  // The second value is the deck, counted from 0, so deck A is 0.
  EXPECT_EQ(host_.loads[0], std::make_pair(dir_.File("59.flac"), 0));
}

TEST_F(PlaylistPanelTest, RowActionsNeedTheFocusedRowSelected) {
  const std::string folder = dir_.File("album, with blanks");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  auto& panel = PanelWith({"A", "B"});
  PlaylistRows& rows = const_cast<PlaylistRows&>(panel.Rows());
  rows.SetCell(0, kColumnFilePath, folder + "/01.flac");
  rows.SetCell(1, kColumnFilePath, dir_.File("missing/02.flac"));

  // Focused but not selected: neither loading nor opening the folder may act on the row.
  panel.SetRowState(0, false, true);
  panel.LoadToDeckA();
  panel.OpenFileLocation();
  EXPECT_TRUE(host_.loads.empty());
  EXPECT_TRUE(host_.openedFolders.empty());

  panel.SetRowState(0, true, true);
  panel.LoadToDeckA();
  // The command for the other deck; the same file must arrive with deck number 1.
  panel.OnCommand(40373);
  panel.OpenFileLocation();
  ASSERT_EQ(host_.loads.size(), 2u);
  EXPECT_EQ(host_.loads[0], std::make_pair(folder + "/01.flac", 0));
  EXPECT_EQ(host_.loads[1], std::make_pair(folder + "/01.flac", 1));
  // The comma and the blanks in the folder's name must reach the host unchanged, and without the
  // file name.
  EXPECT_EQ(host_.openedFolders, (Names{folder}));

  panel.SelectNone();
  panel.SetRowState(1, true, true);
  panel.OpenFileLocation();  // no such folder: nothing opens
  EXPECT_EQ(host_.openedFolders.size(), 1u);

  // Properties and artwork take the selected rows; without any, nothing opens.
  panel.SelectNone();
  panel.OnCommand(40368);
  panel.OnCommand(40371);
  EXPECT_EQ(panel.PropertiesWindowShown(), nullptr);
  EXPECT_EQ(panel.ArtworkWindowShown(), nullptr);
  // Selected without the focus is enough for these two windows, while loading a deck needs both.
  panel.SetRowState(0, true, false);
  panel.OnCommand(40368);
  panel.OnCommand(40371);
  EXPECT_NE(panel.PropertiesWindowShown(), nullptr);
  EXPECT_NE(panel.ArtworkWindowShown(), nullptr);
}

TEST_F(PlaylistPanelTest, TheAutomaticPlaylistCarriesTheRowsToTheNextRun) {
  auto& panel = PanelWith({"one", "two words", "#three"});
  // Quotes inside a cell, the blank in "two words" and the leading '#' of "#three" would be the
  // first to suffer from careless quoting or from lines taken as comments.
  const_cast<PlaylistRows&>(panel.Rows()).SetCell(1, kColumnComment, "say \"hi\"");
  DestroyPanel();
  auto& again = MakePanel();
  EXPECT_EQ(Titles(again.Rows()), (Names{"one", "two words", "#three"}));
  EXPECT_EQ(again.Rows().Cell(1, kColumnComment), "say \"hi\"");
  EXPECT_TRUE(pltest::Numbered(again.Rows()));
  // The view's model must know of the rows loaded at the start, not only the store behind it.
  EXPECT_EQ(again.View()->model()->rowCount(), 3);
}

// A refused automatic playlist is kept under a name of its own and named to
// the user once; a save that fails as the panel goes reaches the main window
// with its reason.
// The program's panel hands its rows over to be saved behind the shut-down,
// once its window is gone, and saves nothing itself.
TEST_F(PlaylistPanelTest, TheRowsCanBeHandedOverToBeSavedBehindTheShutDown) {
  // This test uses a host and a panel of its own, because the hand-over has to be set before the
  // panel is made.
  ui::playlist::PlaylistPanelHost host;
  std::vector<std::string> handed;
  bool windowGone = false;
  // A QPointer turns null when its widget is destroyed, so the callback can tell whether the
  // window was already gone when the rows came.
  QPointer<QWidget> window;
  host.saveAutomaticPlaylistBehind = [&](PlaylistRows rows) {
    handed = Titles(rows);
    windowGone = window.isNull();
  };
  auto panel = std::make_unique<ui::playlist::PlaylistPanel>(parent_.get(), host);
  window = panel->Window();
  PlaylistRows rows = pltest::MakeRows({"A", "B", "C"});
  panel->AppendRows(rows);
  // The callback runs inside the destructor, so what it recorded can be checked as soon as this
  // returns.
  panel.reset();
  EXPECT_EQ(handed, (Names{"A", "B", "C"}));
  EXPECT_TRUE(windowGone);
  struct stat info {};
  // A stat that fails means the file was never written: once the rows are handed over, the panel
  // must not save them as well.
  EXPECT_NE(::stat(dir_.File("bransomelle.epl").c_str(), &info), 0) << "nothing saved by the panel";
}

TEST_F(PlaylistPanelTest, RefusedAndUnsavableAutomaticPlaylistsAreTold) {
  pltest::RecordingMessages messages;
  // Set before the panel is made, since the refusal is reported while it loads, and taken back
  // before the local sink goes out of scope.
  platform::SetMessageSink(&messages);
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_.File("bransomelle.epl"), "not a playlist"));
  MakePanel();
  platform::SetMessageSink(nullptr);
  EXPECT_EQ(messages.shown, (Names{"Bransomelle error: " +
                                   ::playlist::RefusedPlaylistKeptText(dir_.File("bransomelle.epl.bak"))}));
  // The refused file is kept byte for byte under the new name, so the user loses nothing when the
  // panel saves its own playlist.
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.File("bransomelle.epl.bak")), "not a playlist");
  DestroyPanel();
  EXPECT_TRUE(host_.notSaved.empty());

  // The panel's end has just saved a fresh playlist there. A folder of the same name takes its
  // place, so the next save must fail.
  ASSERT_EQ(::unlink(dir_.File("bransomelle.epl").c_str()), 0);
  ASSERT_EQ(::mkdir(dir_.File("bransomelle.epl").c_str(), 0755), 0);
  MakePanel();
  DestroyPanel();
  // The host gets the path together with the system's reason, and gets it once.
  EXPECT_EQ(host_.notSaved, (Names{dir_.File("bransomelle.epl") + ": Is a directory"}));
}

}  // namespace
