/*
 * Checks a table of playlist rows, each with text cells, an integer parameter and selected and
 * focused bits. AddRows builds a list with one letter per row, and Names reads the letters back as
 * one string, so a single comparison shows the order after an insert, delete, sort or merge. The
 * tests also follow marked rows to see that their states move with them.
 */
#include "playlist/playlist_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace playlist {
namespace {

// Rows whose Type cell is the given name, numbered like the panel numbers them.
void AddRows(PlaylistRows& rows, const std::vector<std::string>& names) {
  // The row count is taken before the insert, so each parameter equals its row's index, which the
  // comparison in the sort test relies on.
  for (const auto& name : names) rows.InsertRow(-1, name, rows.RowCount());
  rows.RenumberIndexColumn();
}

std::string Names(const PlaylistRows& rows) {
  std::string names;
  for (int i = 0; i < rows.RowCount(); ++i) names += rows.Cell(i, kColumnType);
  return names;
}

TEST(PlaylistRows, InsertReturnsTheIndexAndMissingRowsReadEmpty) {
  PlaylistRows rows;
  // An index past the end appends just as -1 does, so 5 on an empty list gives row 0.
  EXPECT_EQ(rows.InsertRow(5, "A", 0), 0);
  EXPECT_EQ(rows.InsertRow(-1, "C", 1), 1);
  EXPECT_EQ(rows.InsertRow(1, "B", 7), 1);
  EXPECT_EQ(Names(rows), "ABC");
  EXPECT_EQ(rows.ItemParam(1), 7);

  // Row 3 and column kPlaylistColumnCount are each one past the last, so these writes must neither
  // fail nor add a row.
  rows.SetCell(3, kColumnTitle, "nothing happens");
  rows.SetCell(0, kPlaylistColumnCount, "nor here");
  EXPECT_EQ(rows.RowCount(), 3);
  EXPECT_EQ(rows.Cell(3, kColumnTitle), "");
  EXPECT_EQ(rows.Cell(-1, 0), "");
  EXPECT_EQ(rows.ItemParam(9), 0);
  EXPECT_FALSE(rows.DeleteRow(3));

  // The explicit length carries the NUL into the call; the cell keeps the text before it,
  // including the byte 0xff, which is not valid UTF-8.
  rows.SetCell(0, kColumnFilePath, std::string("/a\xff\0tail", 8));
  EXPECT_EQ(rows.Cell(0, kColumnFilePath), "/a\xff");
}

TEST(PlaylistRows, OneFocusThatFollowsItsRow) {
  PlaylistRows rows;
  AddRows(rows, {"A", "B", "C", "D"});
  rows.SetState(1, kRowFocused | kRowSelected, kRowFocused | kRowSelected);
  // Focusing row 2 takes the focus from row 1 but leaves row 1 selected, so no row has both bits.
  rows.SetState(2, kRowFocused, kRowFocused);
  EXPECT_EQ(rows.FocusedRow(), 2);
  EXPECT_EQ(rows.State(1), kRowSelected);
  EXPECT_EQ(rows.FindNextRow(-1, kRowFocused | kRowSelected), -1);

  // The focus stays with C: X in front moves it to 3, deleting A moves it back to 2, and deleting
  // C itself leaves no focus rather than passing it to a neighbour.
  rows.InsertRow(0, "X", 0);
  EXPECT_EQ(rows.FocusedRow(), 3);
  rows.DeleteRow(1);
  EXPECT_EQ(rows.FocusedRow(), 2);
  EXPECT_EQ(rows.Cell(rows.FocusedRow(), kColumnType), "C");
  rows.DeleteRow(2);
  EXPECT_EQ(rows.FocusedRow(), -1);

  rows.InsertRow(1, "F", 0, kRowFocused | kRowSelected);
  EXPECT_EQ(rows.FindNextRow(-1, kRowFocused | kRowSelected), 1);
  EXPECT_EQ(rows.RowsWithState(kRowSelected), (std::vector<int>{1, 2}));
  // The search starts after the given row, which is why -1 covers the whole list.
  EXPECT_EQ(rows.FindNextRow(1, kRowSelected), 2);
  rows.SetStateOfAll(kRowSelected | kRowFocused, 0);
  EXPECT_TRUE(rows.RowsWithState(kRowSelected).empty());
  EXPECT_EQ(rows.FocusedRow(), -1);
}

TEST(PlaylistRows, DeleteRowsWithStateKeepsOrderAndFocus) {
  PlaylistRows rows;
  AddRows(rows, {"A", "B", "C", "D", "E"});
  for (int row : {0, 2, 3}) rows.SetState(row, kRowSelected, kRowSelected);
  rows.SetState(4, kRowFocused, kRowFocused);
  // A, C and D go; the focused E slides from row 4 to row 1.
  EXPECT_EQ(rows.DeleteRowsWithState(kRowSelected), 3);
  EXPECT_EQ(Names(rows), "BE");
  EXPECT_EQ(rows.FocusedRow(), 1);
}

TEST(PlaylistRows, OrderAndSortMoveWholeRows) {
  PlaylistRows rows;
  AddRows(rows, {"C", "A", "B", "A"});
  rows.SetCell(3, kColumnTitle, "second A");
  rows.SetState(0, kRowFocused | kRowSelected, kRowFocused | kRowSelected);

  // Row 1 appears twice and row 3 is missing, so applying this would duplicate one row and lose
  // another; the order is refused and nothing moves.
  const std::vector<int> notAPermutation = {0, 1, 1, 2};
  EXPECT_FALSE(rows.ApplyOrder(notAPermutation));
  EXPECT_EQ(Names(rows), "CABA");

  // The comparison reads the rows by the indexes their parameters stand for.
  rows.SortRows([&](int a, int b) { return rows.Cell(a, kColumnType).compare(rows.Cell(b, kColumnType)); });
  EXPECT_EQ(Names(rows), "AABC");
  EXPECT_EQ(rows.Cell(1, kColumnTitle), "second A");  // stable
  EXPECT_EQ(rows.FocusedRow(), 3);
  EXPECT_EQ(rows.State(3), kRowFocused | kRowSelected);
  // C was numbered as the first row and carries that cell along, so the index column is stale
  // after a sort until it is renumbered.
  EXPECT_EQ(rows.Cell(3, kColumnIndex), "1");

  rows.RenumberRowParams();
  rows.RenumberIndexColumn();
  for (int i = 0; i < rows.RowCount(); ++i) {
    EXPECT_EQ(rows.ItemParam(i), i);
    EXPECT_EQ(rows.Cell(i, kColumnIndex), std::to_string(i + 1));
  }

  const std::vector<int> reversed = {3, 2, 1, 0};
  EXPECT_TRUE(rows.ApplyOrder(reversed));
  EXPECT_EQ(Names(rows), "CBAA");
  EXPECT_EQ(rows.FocusedRow(), 0);
}

TEST(PlaylistRows, TakeRowsFromAppendsWithoutStates) {
  PlaylistRows panel, loaded;
  AddRows(panel, {"A"});
  AddRows(loaded, {"B", "C"});
  loaded.SetState(1, kRowSelected | kRowFocused, kRowSelected | kRowFocused);
  // The result is the index where the first taken row landed, not the number taken, which is 2.
  EXPECT_EQ(panel.TakeRowsFrom(loaded), 1);
  EXPECT_EQ(Names(panel), "ABC");
  EXPECT_EQ(loaded.RowCount(), 0);
  EXPECT_TRUE(panel.RowsWithState(kRowSelected).empty());
  EXPECT_EQ(panel.FocusedRow(), -1);
}

}  // namespace
}  // namespace playlist
