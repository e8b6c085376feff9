#pragma once
// The rows of the playlist, without any window: each row holds 18 cell texts
// (raw bytes, since file names need not be valid UTF-8), an item parameter and
// its selected and focused states. The playlist panel shows these rows; every
// editing operation, the playlist files and the track clipboard work on them.
// At most one row has the focus.
//
// Not thread-safe: the rows belong to the UI thread. Work on another thread
// fills a store of its own and hands the rows over with TakeRowsFrom.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "playlist/playlist_columns.h"

namespace playlist {

enum RowState : unsigned {
  kRowSelected = 1u,
  kRowFocused = 2u,
};

class PlaylistRows {
 public:
  PlaylistRows();
  ~PlaylistRows();
  PlaylistRows(const PlaylistRows&) = delete;
  PlaylistRows& operator=(const PlaylistRows&) = delete;
  PlaylistRows(PlaylistRows&&) noexcept;
  PlaylistRows& operator=(PlaylistRows&&) noexcept;

  int RowCount() const { return static_cast<int>(rows_.size()); }

  // Inserts a row before index (appended when index is negative or past the
  // end) with its first cell, item parameter and RowState bits; returns the
  // index the row received. Focusing it takes the focus from any other row.
  int InsertRow(int index, std::string_view firstCell, int itemParam, unsigned state = 0);
  // False when the row does not exist.
  bool DeleteRow(int index);
  // Deletes every row whose state holds all bits of mask; returns how many.
  int DeleteRowsWithState(unsigned mask);
  // Deletes every row for which remove(row) is true, asked once per row in
  // ascending order before anything is deleted; returns how many. The focus
  // stays with its row when that row stays.
  int DeleteRowsWhere(const std::function<bool(int row)>& remove);
  void DeleteAllRows();

  // The cell's text, or "" for a row or cell that does not exist. Valid until
  // a cell of that row is set or the row deleted (a row's texts share one
  // string).
  std::string_view Cell(int row, int cell) const;
  // Does nothing for a row or cell that does not exist. A text is stored up to
  // its first NUL byte, as a text of the list is.
  void SetCell(int row, int cell, std::string_view text);

  // 0 for a row that does not exist.
  int ItemParam(int row) const;
  void SetItemParam(int row, int value);

  // RowState bits; 0 for a row that does not exist.
  unsigned State(int row) const;
  // Sets the bits of mask to those of value. Focusing a row takes the focus
  // from the row that had it.
  void SetState(int row, unsigned mask, unsigned value);
  // The same for every row (a focus given to every row ends on the last).
  // Clearing the selection visits only the stretch of rows that can hold a
  // selected row, so after a key that left one row selected it is cheap.
  void SetStateOfAll(unsigned mask, unsigned value);
  // Every row from first to last (clamped to the rows) selected or not.
  void SetSelectedRange(int first, int last, bool selected);
  // The first row after `after` (-1: from the top) whose state holds every
  // bit of mask, or -1 when there is none.
  int FindNextRow(int after, unsigned mask) const;
  // The rows whose state holds every bit of mask, in ascending order.
  std::vector<int> RowsWithState(unsigned mask) const;
  // The focused row, or -1.
  int FocusedRow() const { return focusedRow_; }
  // How many rows the state operations have looked at or changed so far:
  // what a key costs, in rows, without a clock.
  uint64_t StateVisits() const { return stateVisits_; }

  // Reorders the rows so that row i becomes the row that stood at order[i].
  // False (and nothing changed) when order is not a permutation of the rows.
  bool ApplyOrder(std::span<const int> order);
  // Sorts the rows, stable, by a comparison of two rows' item parameters that
  // returns a negative value to put a before b, as the list's own sort does.
  // Rows stay where they are until every comparison is done, so the
  // comparison may read them by the indexes the parameters stand for.
  void SortRows(const std::function<int(int itemParamA, int itemParamB)>& compare);

  // Every row's item parameter set to its index.
  void RenumberRowParams();
  // Every row's "#" cell set to its 1-based position.
  void RenumberIndexColumn();

  // Appends every row of other, in order and without states, leaving other
  // empty; returns the index of the first appended row. The caller renumbers.
  int TakeRowsFrom(PlaylistRows& other);

 private:
  struct Row;
  bool HasRow(int row) const { return row >= 0 && row < RowCount(); }
  void NoteSelected(int row);
  void RecomputeSelectionBounds();

  std::vector<std::unique_ptr<Row>> rows_;
  int focusedRow_ = -1;
  // Every selected row lies within [selectedFirst_, selectedLast_]; the
  // stretch may be wider than the selection, and is empty when first > last.
  int selectedFirst_ = 0;
  int selectedLast_ = -1;
  mutable uint64_t stateVisits_ = 0;
};

}  // namespace playlist
