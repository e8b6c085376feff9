#pragma once
// The list's selection model, kept in the row store rather than in Qt's own
// list of ranges: the view's clicks and keys arrive here as selection
// commands and change the rows' selected and focused states directly. Qt's
// ranges stay empty, so no change is compared against a copy of every run of
// selected rows; the delegate paints each row's state from the store.
//
// Qt's "current" selection (the stretch from the anchor to the row reached by
// Shift+click, Shift+arrow or a drag) is kept as one stretch of rows together
// with the states those rows had before it, so that moving its end costs the
// rows that enter or leave it.
//
// UI thread only.
#include <QItemSelectionModel>
#include <deque>
#include <functional>

#include "playlist/playlist_rows.h"

namespace ui::playlist {

class RowSelectionModel : public QItemSelectionModel {
 public:
  RowSelectionModel(::playlist::PlaylistRows& rows, QAbstractItemModel* model, QObject* parent);

  void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
  void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
  void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
  void clearCurrentIndex() override;
  void reset() override;

  // Qt's current index set to the store's focused row (none when no row has
  // it) without changing the store.
  void ShowStoreFocus(const QModelIndex& focused);
  // The current stretch becomes part of the store's selection as it stands;
  // any change the store gets from elsewhere ends it first.
  void EndStretch();
  // Called after every change of the store's states, to repaint.
  void SetChangedCallback(std::function<void()> changed) { changed_ = std::move(changed); }

 private:
  enum class Operation { kSelect, kDeselect, kToggle };
  bool Apply(Operation operation, bool before) const;
  void ApplyRange(int first, int last, Operation operation);
  void ApplyStretch(int first, int last, Operation operation);
  void KeepBefore(int first, int last);
  bool Before(int row) const;
  void Changed();

  ::playlist::PlaylistRows& rows_;
  std::function<void()> changed_;
  bool showingStore_ = false;
  // The current stretch and the selected states its rows had before it; the
  // kept states cover at least every row the stretch ever covered.
  bool stretchActive_ = false;
  int stretchFirst_ = 0;
  int stretchLast_ = -1;
  Operation stretchOperation_ = Operation::kSelect;
  std::deque<bool> before_;
  int beforeFirst_ = 0;
};

}  // namespace ui::playlist
