/*
 * Presents the row store to Qt's table view as a flat, read-only grid whose texts come straight
 * from the store and whose titles and alignment come from the column table. It keeps no copy, so
 * the store must outlive it and must change only inside ChangeAll or Append while a view is
 * attached. Both wrap the caller's change in the notices Qt expects before and after it.
 */
#include "ui/playlist/playlist_model.h"

#include "ui/playlist/playlist_column_table.h"

namespace ui::playlist {

PlaylistModel::PlaylistModel(::playlist::PlaylistRows& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {}

int PlaylistModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children in a table.
  return parent.isValid() ? 0 : rows_.RowCount();
}

int PlaylistModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ::playlist::kPlaylistColumnCount;
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) {
    const std::string_view text = rows_.Cell(index.row(), index.column());
    // The length is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  if (role == Qt::TextAlignmentRole) {
    const bool right = Columns()[index.column()].alignRight;
    return QVariant::fromValue(Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
  }
  return {};
}

QVariant PlaylistModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The section is checked here because indexing the column table is unchecked.
  if (orientation != Qt::Horizontal || section < 0 || section >= ::playlist::kPlaylistColumnCount) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(Columns()[section].title);
  if (role == Qt::TextAlignmentRole) {
    const bool right = Columns()[section].alignRight;
    return QVariant::fromValue(Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
  }
  return {};
}

void PlaylistModel::ChangeAll(const std::function<void()>& change) {
  beginResetModel();
  change();
  endResetModel();
}

// Qt must hear the new range before the rows exist: with 10 rows and a count of 3 it is told 10 to
// 12, so change has to add exactly count rows at the end. A count of 0 would give a last row
// before the first, so change then runs unannounced.
void PlaylistModel::Append(int count, const std::function<void()>& change) {
  if (count <= 0) {
    change();
    return;
  }
  const int first = rows_.RowCount();
  beginInsertRows(QModelIndex(), first, first + count - 1);
  change();
  endInsertRows();
}

}  // namespace ui::playlist
