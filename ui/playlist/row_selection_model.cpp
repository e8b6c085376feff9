/*
 * Translates the view's selection commands into changes of the selected and focused bits in rows_.
 * A command reaches select(), which reduces it to one span of rows and one operation; with the
 * Current flag the span goes to ApplyStretch(), otherwise to ApplyRange(). ApplyStretch() needs
 * KeepBefore() to save the old states before it writes any. showingStore_ is raised while Qt's
 * current index is brought in line with the store, so that the overrides do not write that change
 * back.
 */
#include "ui/playlist/row_selection_model.h"

#include <algorithm>
#include <climits>

namespace ui::playlist {

using ::playlist::kRowFocused;
using ::playlist::kRowSelected;

RowSelectionModel::RowSelectionModel(::playlist::PlaylistRows& rows, QAbstractItemModel* model,
                                     QObject* parent)
    : QItemSelectionModel(model, parent), rows_(rows) {
  // Rows that move take the stretch's row numbers with them.
  for (auto signal : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved})
    QObject::connect(model, signal, this, [this] { EndStretch(); });
  QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { EndStretch(); });
}

bool RowSelectionModel::Apply(Operation operation, bool before) const {
  switch (operation) {
    case Operation::kSelect:
      return true;
    case Operation::kDeselect:
      return false;
    case Operation::kToggle:
      return !before;
  }
  return before;
}

void RowSelectionModel::Changed() {
  if (changed_) changed_();
}

void RowSelectionModel::setCurrentIndex(const QModelIndex& index,
                                        QItemSelectionModel::SelectionFlags command) {
  const int previous = rows_.FocusedRow();
  // The base call passes command on to select(), so the selection changes before the focus is
  // written.
  QItemSelectionModel::setCurrentIndex(index, command);
  if (showingStore_) return;
  if (index.isValid())
    rows_.SetState(index.row(), kRowFocused, kRowFocused);
  else if (previous >= 0)
    rows_.SetState(previous, kRowFocused, 0);
  Changed();
}

void RowSelectionModel::clearCurrentIndex() {
  QItemSelectionModel::clearCurrentIndex();
  if (showingStore_) return;
  if (rows_.FocusedRow() >= 0) rows_.SetState(rows_.FocusedRow(), kRowFocused, 0);
  Changed();
}

void RowSelectionModel::reset() {
  // A reset of the model forgets Qt's current index; the store keeps its
  // states, which the panel shows again once the change is done.
  EndStretch();
  // The base reset clears the current index through clearCurrentIndex(); the flag makes that
  // override return before it takes the focus from the store.
  showingStore_ = true;
  QItemSelectionModel::reset();
  showingStore_ = false;
}

void RowSelectionModel::ShowStoreFocus(const QModelIndex& focused) {
  EndStretch();
  showingStore_ = true;
  if (focused.isValid())
    QItemSelectionModel::setCurrentIndex(focused, QItemSelectionModel::NoUpdate);
  else
    QItemSelectionModel::clearCurrentIndex();
  showingStore_ = false;
}

void RowSelectionModel::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) {
  QItemSelection selection;
  // An invalid index still sends its command on with an empty selection, so a Clear takes effect.
  if (index.isValid()) selection.select(index, index);
  select(selection, command);
}

void RowSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) {
  if (command == QItemSelectionModel::NoUpdate) return;
  if (command & QItemSelectionModel::Clear) {
    EndStretch();
    rows_.SetStateOfAll(kRowSelected, 0);
  }
  if (!(command & QItemSelectionModel::Current)) EndStretch();
  // Toggle wins over Deselect, and Deselect over Select. A command with none of them, such as a
  // bare Clear, has done its work by now and just notifies.
  Operation operation;
  if (command & QItemSelectionModel::Toggle)
    operation = Operation::kToggle;
  else if (command & QItemSelectionModel::Deselect)
    operation = Operation::kDeselect;
  else if (command & QItemSelectionModel::Select)
    operation = Operation::kSelect;
  else {
    Changed();
    return;
  }
  // Whole rows are selected, whatever columns the ranges name; a view with
  // moved columns hands one range per column over the same rows.
  int first = INT_MAX;
  int last = INT_MIN;
  for (const QItemSelectionRange& range : selection) {
    first = std::min(first, range.top());
    last = std::max(last, range.bottom());
  }
  // With no ranges, first stays INT_MAX and last INT_MIN; an empty store makes last -1. Either way
  // first > last, which stands for no rows below.
  first = std::max(first, 0);
  last = std::min(last, rows_.RowCount() - 1);
  if (command & QItemSelectionModel::Current) {
    if (first <= last)
      ApplyStretch(first, last, operation);
    else
      EndStretch();
  } else if (first <= last) {
    ApplyRange(first, last, operation);
  }
  Changed();
}

void RowSelectionModel::ApplyRange(int first, int last, Operation operation) {
  if (operation != Operation::kToggle) {
    rows_.SetSelectedRange(first, last, operation == Operation::kSelect);
    return;
  }
  for (int row = first; row <= last; ++row) {
    const bool selected = rows_.State(row) & kRowSelected;
    rows_.SetState(row, kRowSelected, selected ? 0u : kRowSelected);
  }
}

// Valid only for rows that KeepBefore() has covered since the last EndStretch(); the index is not
// checked.
bool RowSelectionModel::Before(int row) const { return before_[static_cast<size_t>(row - beforeFirst_)]; }

// Extends the kept states to cover first..last without rereading rows already kept, since the
// stretch may have changed those. Kept rows 10..12 and a new span 8..14 add 9 and 8 at the front,
// then 13 and 14 at the back. A span further off also keeps the rows in between, so that Before()
// can index by distance.
void RowSelectionModel::KeepBefore(int first, int last) {
  if (before_.empty()) {
    beforeFirst_ = first;
    for (int row = first; row <= last; ++row) before_.push_back(rows_.State(row) & kRowSelected);
    return;
  }
  // Rows outside every earlier stretch still hold their states from before.
  for (int row = beforeFirst_ - 1; row >= first; --row) before_.push_front(rows_.State(row) & kRowSelected);
  beforeFirst_ = std::min(beforeFirst_, first);
  const int keptLast = beforeFirst_ + static_cast<int>(before_.size()) - 1;
  for (int row = keptLast + 1; row <= last; ++row) before_.push_back(rows_.State(row) & kRowSelected);
}

// Moves the stretch to first..last. Going from 5..8 to 5..6 gives rows 7 and 8 their earlier
// states back and leaves 5 and 6 untouched.
void RowSelectionModel::ApplyStretch(int first, int last, Operation operation) {
  KeepBefore(first, last);
  auto set = [&](int row, bool selected) { rows_.SetState(row, kRowSelected, selected ? kRowSelected : 0u); };
  if (stretchActive_) {
    // Rows that leave the stretch get back what they had before it.
    for (int row = stretchFirst_; row <= std::min(stretchLast_, first - 1); ++row) set(row, Before(row));
    for (int row = std::max(stretchFirst_, last + 1); row <= stretchLast_; ++row) set(row, Before(row));
  }
  // Works from the kept state, not the present one, so a toggled row that leaves the stretch and
  // enters again gets the same result each time.
  const auto apply = [&](int from, int to) {
    for (int row = from; row <= to; ++row) set(row, Apply(operation, Before(row)));
  };
  // The shortcut needs overlap: from 5..8 to 12..14 it would start at row 9 and also set 9..11,
  // which lie outside the new stretch.
  if (stretchActive_ && operation == stretchOperation_ && first <= stretchLast_ && last >= stretchFirst_) {
    // The rows the stretch already covered keep what it gave them: only
    // those that enter it are set.
    apply(first, stretchFirst_ - 1);
    apply(stretchLast_ + 1, last);
  } else {
    apply(first, last);
  }
  stretchActive_ = true;
  stretchFirst_ = first;
  stretchLast_ = last;
  stretchOperation_ = operation;
}

// Writes nothing to the store. Emptying before_ makes the next stretch read its rows' states
// afresh.
void RowSelectionModel::EndStretch() {
  stretchActive_ = false;
  stretchFirst_ = 0;
  stretchLast_ = -1;
  before_.clear();
  beforeFirst_ = 0;
}

}  // namespace ui::playlist
