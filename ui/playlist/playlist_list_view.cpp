/*
 * Turns mouse, keyboard and drop events into operations on the panel, whose row store holds the
 * real selection. Selection commands and painting both read the store's row flags. A left press
 * records its row; moving far enough from there starts a row drag, which the panel follows until
 * the release, while a press on an already selected row waits for the release before it changes
 * anything. Row dragging grabs the mouse, and losing that grab is how a drag is cancelled. Files
 * dropped from outside take a separate path, as a list of local paths.
 */
#include "ui/playlist/playlist_list_view.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "ui/playlist/playlist_panel.h"

namespace ui::playlist {
namespace {

// Keeps the order of the URLs and skips those that are not local files, so a mixed drop yields
// only its files and folders. Without data or URLs the result is empty, which callers take as a
// refusal.
std::vector<std::string> LocalPaths(const QMimeData* mime) {
  std::vector<std::string> paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) continue;
    // The file system's own bytes: file names need not be valid UTF-8.
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    if (!path.isEmpty()) paths.emplace_back(path.constData(), static_cast<size_t>(path.size()));
  }
  return paths;
}

// Paints each cell with its row's selected state from the store.
class RowStateDelegate : public QStyledItemDelegate {
 public:
  RowStateDelegate(const PlaylistPanel& panel, QObject* parent)
      : QStyledItemDelegate(parent), panel_(panel) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The option is const, so a copy is changed. The selected flag is forced both on and off,
    // because Qt's own idea of the selection may differ from the store's.
    QStyleOptionViewItem shown = option;
    if (panel_.Rows().State(index.row()) & ::playlist::kRowSelected)
      shown.state |= QStyle::State_Selected;
    else
      shown.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, shown, index);
  }

 private:
  const PlaylistPanel& panel_;
};

}  // namespace

PlaylistListView::PlaylistListView(PlaylistPanel& panel, QWidget* parent)
    : QTableView(parent), panel_(panel) {
  // A view does not own its delegate; the parent given here is what deletes it.
  setItemDelegate(new RowStateDelegate(panel, this));
  setObjectName(QStringLiteral("playlist_list"));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setTabKeyNavigation(false);
  setDragEnabled(false);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setContextMenuPolicy(Qt::CustomContextMenu);
}

// Qt puts off layout after a model change. Running it and then refreshing the scroll bar ranges
// lets the panel measure a row and scroll to it at once after a reset.
void PlaylistListView::LayOutNow() {
  executeDelayedItemsLayout();
  updateGeometries();
}

QItemSelectionModel::SelectionFlags PlaylistListView::selectionCommand(const QModelIndex& index,
                                                                       const QEvent* event) const {
  using Flags = QItemSelectionModel;
  const auto* mouse = event ? dynamic_cast<const QMouseEvent*>(event) : nullptr;
  // Keys and calls without an event keep Qt's rules; only mouse events are decided below.
  if (!mouse) return QTableView::selectionCommand(index, event);
  const Qt::KeyboardModifiers modifiers = mouse->modifiers();
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool control = modifiers & Qt::ControlModifier;
  const bool selected = index.isValid() && (panel_.Rows().State(index.row()) & ::playlist::kRowSelected);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const bool right = mouse->button() == Qt::RightButton;
      if ((shift || control) && right) return Flags::NoUpdate;
      // A plain press on a selected row keeps the whole selection, so a right-click can open the
      // menu for all selected rows.
      if (!shift && !control && selected) return Flags::NoUpdate;
      if (!index.isValid()) return shift || control || right ? Flags::NoUpdate : Flags::Clear;
      // SelectCurrent updates the range in progress instead of starting another, so Shift
      // stretches it to this row.
      if (shift) return Flags::SelectCurrent | Flags::Rows;
      if (control) {
        // Kept for the moves that follow: Ctrl-pressing a selected row deselects it, and the drag
        // then deselects the rows it passes as well.
        ctrlDragCommand_ = selected ? Flags::Deselect : Flags::Select;
        return ctrlDragCommand_ | Flags::Rows;
      }
      if (state() == DragSelectingState) return Flags::Clear | Flags::SelectCurrent | Flags::Rows;
      return Flags::ClearAndSelect | Flags::Rows;
    }
    case QEvent::MouseMove:
      if (control) return ctrlDragCommand_ | Flags::Current | Flags::Rows;
      return Flags::SelectCurrent | Flags::Rows;
    case QEvent::MouseButtonRelease: {
      const bool right = mouse->button() == Qt::RightButton;
      // Without modifiers, a release on the selected row that was pressed leaves that row alone
      // selected, and a release on empty space clears the selection, as there is no row to select.
      // pressRow_ is set for the left button only, so a right release on a row falls through to
      // NoUpdate. A selection made by dragging is left as it is.
      if (((index.isValid() && selected && index.row() == pressRow_) || !index.isValid()) &&
          state() != DragSelectingState && !shift && !control && (!right || !index.isValid()))
        return Flags::ClearAndSelect | Flags::Rows;
      return Flags::NoUpdate;
    }
    default:
      return QTableView::selectionCommand(index, event);
  }
}

bool PlaylistListView::HoldsCapture() const { return QWidget::mouseGrabber() == viewport(); }

void PlaylistListView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // The focused row stays in sight as the panel follows the main window.
  panel_.ScrollFocusIntoView();
}

void PlaylistListView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
    panel_.SelectAll();
    event->accept();
    return;
  }
  if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) &&
      (event->modifiers() & Qt::ControlModifier)) {
    // Ctrl would move the focus alone; the row reached is the row to load.
    QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ControlModifier, event->text(),
                    event->isAutoRepeat(), static_cast<quint16>(event->count()));
    QTableView::keyPressEvent(&plain);
    // Qt handled the copy, so its answer is carried back; otherwise a key nobody used would not
    // travel on to the parent.
    event->setAccepted(plain.isAccepted());
    return;
  }
  QTableView::keyPressEvent(event);
}

QModelIndex PlaylistListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if (action != MoveHome && action != MoveEnd) return QTableView::moveCursor(action, modifiers);
  // A table's Home and End go along the row; a list's go to its ends. The
  // column stays, so the view does not scroll sideways.
  const int rows = model() ? model()->rowCount(rootIndex()) : 0;
  if (rows == 0) return QModelIndex();
  // With no current cell, the column at the left edge of the view is used; logicalIndexAt gives -1
  // when no column is there, hence the fallback to 0.
  int column = currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndexAt(0);
  if (column < 0) column = 0;
  return model()->index(action == MoveHome ? 0 : rows - 1, column, rootIndex());
}

void PlaylistListView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ShiftModifier) {
    event->accept();
    return;
  }
  QTableView::wheelEvent(event);
}

void PlaylistListView::mousePressEvent(QMouseEvent* event) {
  deferredPress_ = false;
  pressRow_ = -1;
  if (event->button() == Qt::LeftButton) {
    const QPoint point = event->position().toPoint();
    pressRow_ = panel_.RowAt(point);
    pressPoint_ = point;
    const bool modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // The base class is skipped here, since it would act on the selection at once and a drag of
    // several rows would have nothing left to carry.
    if (pressRow_ >= 0 && !modifiers && (panel_.Rows().State(pressRow_) & ::playlist::kRowSelected)) {
      deferredPress_ = true;
      setFocus(Qt::MouseFocusReason);
      event->accept();
      return;
    }
  }
  QTableView::mousePressEvent(event);
}

void PlaylistListView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (panel_.IsDragging()) {
    panel_.OnDragMove(point, HoldsCapture());
    event->accept();
    return;
  }
  // The distance is the sum of both axes: with a threshold of 10, moving 6 across and 4 down
  // starts the drag. Shorter moves go on to Qt, and a press that hit no row (-1) never starts one.
  if ((event->buttons() & Qt::LeftButton) && pressRow_ >= 0 &&
      (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
    deferredPress_ = false;
    panel_.OnDragBegin();
    // The grab must come before the first OnDragMove, which ends the drag when told that the
    // capture is not held.
    viewport()->grabMouse();
    panel_.OnDragMove(point, HoldsCapture());
    event->accept();
    return;
  }
  QTableView::mouseMoveEvent(event);
}

void PlaylistListView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (panel_.IsDragging()) {
    // Read before the mouse is released: afterwards HoldsCapture would be false and the panel
    // would take every drop for a cancelled one.
    const bool held = HoldsCapture();
    if (held) viewport()->releaseMouse();
    panel_.OnDragDrop(point, held);
    pressRow_ = -1;
    event->accept();
    return;
  }
  if (deferredPress_ && event->button() == Qt::LeftButton) {
    // The click on a selected row that did not become a drag: that row alone.
    deferredPress_ = false;
    panel_.SelectNone();
    panel_.SetRowState(pressRow_, true, true);
    pressRow_ = -1;
    event->accept();
    return;
  }
  QTableView::mouseReleaseEvent(event);
  // Cleared only after the base class has run, because selectionCommand compares the released row
  // with it.
  pressRow_ = -1;
}

void PlaylistListView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double-click starts nothing; it selects as a click does.
  mousePressEvent(event);
}

void PlaylistListView::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalPaths(event->mimeData()).empty()) {
    event->acceptProposedAction();
    return;
  }
  event->ignore();
}

void PlaylistListView::dragMoveEvent(QDragMoveEvent* event) {
  // The enter event has already looked for a local path, so this frequent event only checks that
  // there are URLs; dropEvent extracts the paths again.
  if (event->mimeData() && event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
    return;
  }
  event->ignore();
}

void PlaylistListView::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = LocalPaths(event->mimeData());
  if (paths.empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  panel_.OnDropFiles(paths);
}

}  // namespace ui::playlist
