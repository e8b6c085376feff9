#pragma once
// The row store as a Qt table model: the list control's texts, one column per
// cell position, right-aligned where the column is. Read-only; every change
// goes through the store and is announced here.
#include <QAbstractTableModel>
#include <functional>

#include "playlist/playlist_rows.h"

namespace ui::playlist {

class PlaylistModel : public QAbstractTableModel {
 public:
  PlaylistModel(::playlist::PlaylistRows& rows, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Runs change on the store as one change of the whole list (the view then
  // forgets its current row; the panel gives it back from the store).
  void ChangeAll(const std::function<void()>& change);
  // Runs change, which appends count rows to the store.
  void Append(int count, const std::function<void()>& change);

 private:
  ::playlist::PlaylistRows& rows_;
};

}  // namespace ui::playlist
