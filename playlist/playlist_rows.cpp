/*
 * Stores the rows as a vector of owned pointers, so deleting, sorting and reordering move pointers
 * and leave the texts where they are. The selected flag travels inside the row, while the focus
 * and the stretch that bounds the selection are indexes in the store. Each operation that shifts
 * rows therefore has to correct those indexes as well: single inserts and deletes adjust them,
 * bulk deletes and reorders compute them anew. Item parameters and "#" cells are not corrected on
 * the way; they change when a caller sets or renumbers them.
 */
#include "playlist/playlist_rows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <numeric>

namespace playlist {

// A row's 18 texts lie one after another in one string, so that a row costs
// one allocation for its texts rather than one for each long cell: a library
// of 200,000 rows is read, sorted and freed in a fraction of the time.
struct PlaylistRows::Row {
  std::string texts;
  std::array<uint32_t, kPlaylistColumnCount> ends{};  // where each cell's text ends in texts
  int itemParam = 0;
  bool selected = false;

  size_t Start(int cell) const { return cell == 0 ? 0 : ends[cell - 1]; }
  std::string_view Cell(int cell) const {
    return std::string_view(texts).substr(Start(cell), ends[cell] - Start(cell));
  }
  // Replaces one cell's bytes and shifts the end of that cell and of the later ones. With "ab" and
  // "cde" in the first two cells, the ends are 2 and 5; setting the first to "wxyz" makes them 4
  // and 7, and the second still reads "cde".
  void SetCell(int cell, std::string_view text) {
    const size_t start = Start(cell);
    const size_t oldLength = ends[cell] - start;
    // A cell set in column order (a file being read) is appended; the "#"
    // cell mostly keeps its length and is overwritten where it lies.
    texts.replace(start, oldLength, text);
    // Signed, because a shorter text gives a negative shift.
    const auto grown = static_cast<int64_t>(text.size()) - static_cast<int64_t>(oldLength);
    for (int later = cell; later < kPlaylistColumnCount; ++later)
      ends[later] = static_cast<uint32_t>(static_cast<int64_t>(ends[later]) + grown);
  }
};

namespace {

std::string_view UpToNul(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

}  // namespace

// These members are defined here because destroying a unique_ptr to Row needs the complete type,
// which the header only declares.
PlaylistRows::PlaylistRows() = default;
PlaylistRows::~PlaylistRows() = default;
PlaylistRows::PlaylistRows(PlaylistRows&&) noexcept = default;
PlaylistRows& PlaylistRows::operator=(PlaylistRows&&) noexcept = default;

int PlaylistRows::InsertRow(int index, std::string_view firstCell, int itemParam, unsigned state) {
  if (index < 0 || index > RowCount()) index = RowCount();
  auto row = std::make_unique<Row>();
  row->SetCell(kColumnType, UpToNul(firstCell));
  row->itemParam = itemParam;
  row->selected = (state & kRowSelected) != 0;
  rows_.insert(rows_.begin() + index, std::move(row));
  // A focus at or below the insertion point moves down with its row; -1 stays -1 because index is
  // not negative here.
  if (focusedRow_ >= index) ++focusedRow_;
  if (state & kRowFocused) focusedRow_ = index;
  // Stretch 2 to 4 becomes 3 to 5 for an insert at 2, and 2 to 5 for an insert at 3. The new row
  // is noted after this shift, since its index already counts in the new numbering.
  if (selectedFirst_ <= selectedLast_) {
    if (index <= selectedFirst_) ++selectedFirst_;
    if (index <= selectedLast_) ++selectedLast_;
  }
  if (state & kRowSelected) NoteSelected(index);
  return index;
}

bool PlaylistRows::DeleteRow(int index) {
  if (!HasRow(index)) return false;
  rows_.erase(rows_.begin() + index);
  // Deleting row 3 from the stretch 3 to 5 leaves 3 to 4; from the stretch 3 to 3 it leaves first
  // 3 and last 2, which counts as empty.
  if (selectedFirst_ <= selectedLast_) {
    if (index < selectedFirst_) --selectedFirst_;
    if (index <= selectedLast_) --selectedLast_;
  }
  if (focusedRow_ == index)
    focusedRow_ = -1;
  else if (focusedRow_ > index)
    --focusedRow_;
  return true;
}

int PlaylistRows::DeleteRowsWithState(unsigned mask) {
  // A mask of 0 matches every row and so deletes them all.
  return DeleteRowsWhere([&](int row) { return (State(row) & mask) == mask; });
}

int PlaylistRows::DeleteRowsWhere(const std::function<bool(int row)>& remove) {
  const int count = RowCount();
  // The answers are collected before rows move, because remove may read rows by index and the loop
  // below leaves null pointers behind.
  std::vector<char> removed(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) removed[i] = remove(i) ? 1 : 0;
  int kept = 0;
  int newFocus = -1;
  for (int i = 0; i < count; ++i) {
    if (removed[i]) continue;
    // kept is the index this row is about to receive; if the focused row is removed, the focus
    // stays at -1.
    if (i == focusedRow_) newFocus = kept;
    rows_[kept++] = std::move(rows_[i]);
  }
  rows_.resize(kept);
  focusedRow_ = newFocus;
  RecomputeSelectionBounds();
  return count - kept;
}

void PlaylistRows::DeleteAllRows() {
  rows_.clear();
  focusedRow_ = -1;
  selectedFirst_ = 0;
  selectedLast_ = -1;
}

std::string_view PlaylistRows::Cell(int row, int cell) const {
  if (!HasRow(row) || cell < 0 || cell >= kPlaylistColumnCount) return {};
  return rows_[row]->Cell(cell);
}

void PlaylistRows::SetCell(int row, int cell, std::string_view text) {
  if (!HasRow(row) || cell < 0 || cell >= kPlaylistColumnCount) return;
  rows_[row]->SetCell(cell, UpToNul(text));
}

int PlaylistRows::ItemParam(int row) const { return HasRow(row) ? rows_[row]->itemParam : 0; }

void PlaylistRows::SetItemParam(int row, int value) {
  if (HasRow(row)) rows_[row]->itemParam = value;
}

void PlaylistRows::NoteSelected(int row) {
  // An empty stretch is replaced, not widened: merging row 7 into 0 to -1 would give 0 to 7
  // instead of 7 to 7.
  if (selectedFirst_ > selectedLast_) {
    selectedFirst_ = selectedLast_ = row;
    return;
  }
  selectedFirst_ = std::min(selectedFirst_, row);
  selectedLast_ = std::max(selectedLast_, row);
}

// Narrows the stretch to the exact first and last selected row, at the price of a look at every
// row.
void PlaylistRows::RecomputeSelectionBounds() {
  selectedFirst_ = 0;
  selectedLast_ = -1;
  for (int i = 0; i < RowCount(); ++i)
    if (rows_[i]->selected) NoteSelected(i);
  stateVisits_ += rows_.size();
}

unsigned PlaylistRows::State(int row) const {
  ++stateVisits_;
  if (!HasRow(row)) return 0;
  return (rows_[row]->selected ? kRowSelected : 0u) | (row == focusedRow_ ? kRowFocused : 0u);
}

void PlaylistRows::SetState(int row, unsigned mask, unsigned value) {
  ++stateVisits_;
  if (!HasRow(row)) return;
  if (mask & kRowSelected) {
    // Deselecting leaves the stretch as it is; it may be wider than the selection but must not be
    // narrower.
    rows_[row]->selected = (value & kRowSelected) != 0;
    if (rows_[row]->selected) NoteSelected(row);
  }
  if (mask & kRowFocused) {
    if (value & kRowFocused)
      focusedRow_ = row;
    else if (focusedRow_ == row)
      focusedRow_ = -1;
  }
}

void PlaylistRows::SetStateOfAll(unsigned mask, unsigned value) {
  if (mask & kRowSelected) {
    if (value & kRowSelected)
      SetSelectedRange(0, RowCount() - 1, true);
    else
      SetSelectedRange(selectedFirst_, selectedLast_, false);
  }
  // Without rows, RowCount() - 1 is -1, which means no focus.
  if (mask & kRowFocused) focusedRow_ = (value & kRowFocused) ? RowCount() - 1 : -1;
}

void PlaylistRows::SetSelectedRange(int first, int last, bool selected) {
  first = std::max(first, 0);
  last = std::min(last, RowCount() - 1);
  if (first > last) return;
  for (int i = first; i <= last; ++i) rows_[i]->selected = selected;
  stateVisits_ += static_cast<uint64_t>(last - first + 1);
  if (selected) {
    // Noting both ends is enough, since the stretch covers what lies between them.
    NoteSelected(first);
    NoteSelected(last);
  } else if (first <= selectedFirst_ && last >= selectedLast_) {
    selectedFirst_ = 0;
    selectedLast_ = -1;
  } else if (first <= selectedFirst_) {
    // Clearing 0 to 4 in the stretch 2 to 8 leaves 5 to 8. The max keeps the bound in place when
    // the cleared rows end above it.
    selectedFirst_ = std::max(selectedFirst_, last + 1);
  } else if (last >= selectedLast_) {
    // Clearing 6 to 9 in the stretch 2 to 8 leaves 2 to 5. A clear strictly inside the stretch
    // reaches no branch and changes no bound.
    selectedLast_ = std::min(selectedLast_, first - 1);
  }
}

int PlaylistRows::FindNextRow(int after, unsigned mask) const {
  int first = after < 0 ? 0 : after + 1;
  int last = RowCount() - 1;
  if (mask & kRowFocused) {
    // At most one row has the focus: the answer is that row or none.
    if (focusedRow_ < first) return -1;
    first = last = focusedRow_;
  }
  if (mask & kRowSelected) {
    first = std::max(first, selectedFirst_);
    last = std::min(last, selectedLast_);
  }
  for (int i = first; i <= last; ++i)
    if ((State(i) & mask) == mask) return i;
  return -1;
}

std::vector<int> PlaylistRows::RowsWithState(unsigned mask) const {
  std::vector<int> found;
  int first = 0;
  int last = RowCount() - 1;
  if (mask & kRowSelected) {
    first = selectedFirst_;
    last = selectedLast_;
  }
  // The state is still checked per row, as the stretch can hold unselected rows.
  for (int i = first; i <= last; ++i)
    if ((State(i) & mask) == mask) found.push_back(i);
  return found;
}

bool PlaylistRows::ApplyOrder(std::span<const int> order) {
  const int count = RowCount();
  if (static_cast<int>(order.size()) != count) return false;
  std::vector<char> seen(static_cast<size_t>(count), 0);
  for (int from : order) {
    // With the sizes equal, no index out of range and none repeated, each row is used exactly
    // once; a repeat would move the same pointer twice and leave a null row.
    if (from < 0 || from >= count || seen[from]) return false;
    seen[from] = 1;
  }
  std::vector<std::unique_ptr<Row>> reordered(static_cast<size_t>(count));
  int newFocus = -1;
  for (int i = 0; i < count; ++i) {
    // For rows A, B, C the order {2, 0, 1} gives C, A, B, and a focus on C moves from 2 to 0.
    reordered[i] = std::move(rows_[order[i]]);
    if (order[i] == focusedRow_) newFocus = i;
  }
  rows_ = std::move(reordered);
  focusedRow_ = newFocus;
  RecomputeSelectionBounds();
  return true;
}

void PlaylistRows::SortRows(const std::function<int(int itemParamA, int itemParamB)>& compare) {
  // Sorts indexes instead of rows, so rows_ is untouched while compare runs. The item parameters
  // then travel with their rows and no longer match the positions until RenumberRowParams is
  // called.
  std::vector<int> order(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return compare(rows_[a]->itemParam, rows_[b]->itemParam) < 0; });
  ApplyOrder(order);
}

void PlaylistRows::RenumberRowParams() {
  for (int i = 0; i < RowCount(); ++i) rows_[i]->itemParam = i;
}

void PlaylistRows::RenumberIndexColumn() {
  char digits[16];
  for (int i = 0; i < RowCount(); ++i) {
    const auto end = std::to_chars(digits, digits + sizeof digits, i + 1).ptr;
    // to_chars writes no terminating NUL, so the length comes from the end pointer; 16 bytes hold
    // any int.
    rows_[i]->SetCell(kColumnIndex, std::string_view(digits, static_cast<size_t>(end - digits)));
  }
}

int PlaylistRows::TakeRowsFrom(PlaylistRows& other) {
  const int first = RowCount();
  // Taking from itself would append to the vector being walked and then clear it.
  if (&other == this) return first;
  rows_.reserve(rows_.size() + other.rows_.size());
  for (auto& row : other.rows_) {
    // Arriving rows lie outside this store's stretch, so a flag left set would break its rule. The
    // focus and stretch here stay valid because the existing rows keep their indexes.
    row->selected = false;
    rows_.push_back(std::move(row));
  }
  // The vector still holds the emptied pointers; they must go before other is used again.
  other.rows_.clear();
  other.focusedRow_ = -1;
  other.selectedFirst_ = 0;
  other.selectedLast_ = -1;
  return first;
}

}  // namespace playlist
