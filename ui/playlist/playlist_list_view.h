#pragma once
// The list control of the playlist panel: a table view over the panel's
// model with full-row selection of several rows, a header whose columns can
// be dragged and resized, dropped files and folders, and dragging the
// selected rows onto another row. Shift with the wheel does not scroll it.
// Its keys move by rows, as a list's do: Home and End (Ctrl or not) go to
// the first and last row and select it, or with Shift the rows up to it.
#include <QPoint>
#include <QTableView>

namespace ui::playlist {

class PlaylistPanel;

class PlaylistListView : public QTableView {
 public:
  PlaylistListView(PlaylistPanel& panel, QWidget* parent);

  // Lays out pending changes now, so that scroll positions are current.
  void LayOutNow();
  // The rows' selected states come from the panel's store, not from Qt's
  // selection model: the commands a click or a key gives are worked out
  // from them.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool HoldsCapture() const;

  PlaylistPanel& panel_;
  int pressRow_ = -1;
  QPoint pressPoint_;
  // A press on a selected row without modifiers changes the selection only
  // at the release, so that the selection can be dragged.
  bool deferredPress_ = false;
  // What a drag with Ctrl held does to the rows it passes: the opposite of
  // the pressed row's state at the press.
  mutable QItemSelectionModel::SelectionFlags ctrlDragCommand_ = QItemSelectionModel::Select;
};

}  // namespace ui::playlist
