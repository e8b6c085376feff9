// The panel's record, the frame of its row operations and the operations
// themselves: selection, sorting, removing, moving, the track clipboard and
// the find functions.
#include "ui/playlist/playlist_panel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "playlist/automatic_playlist.h"
#include "playlist/playlist_file.h"
#include "ui/playlist/playlist_list_view.h"
#include "ui/playlist/playlist_model.h"
#include "ui/playlist/row_selection_model.h"

namespace ui::playlist {
namespace {

// The panel built last, or null. It is not owned here: the constructor sets it and the destructor
// clears it.
PlaylistPanel* g_panel = nullptr;

}  // namespace

PlaylistPanel* ThePlaylistPanel() { return g_panel; }

// rowWindows_ is made from host_, which must therefore be initialised before it; it stays null
// when the host offers no factory.
PlaylistPanel::PlaylistPanel(QWidget* parent, PlaylistPanelHost host)
    : host_(std::move(host)), rowWindows_(host_.createRowWindows ? host_.createRowWindows() : nullptr) {
  g_panel = this;
  window_ = new QWidget(parent);
  window_->setObjectName(QStringLiteral("playlist_superhost"));
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view_ = new PlaylistListView(*this, window_);
  layout->addWidget(view_);
  model_ = new PlaylistModel(rows_, view_);
  view_->setModel(model_);
  // setModel has just made a default selection model, and setSelectionModel does not delete the
  // one it replaces. So it is remembered here and deleted once the store-backed one is in place.
  QItemSelectionModel* qtSelection = view_->selectionModel();
  selection_ = new RowSelectionModel(rows_, model_, view_);
  // The delegate paints the selection from the store, so a change of row states needs a repaint of
  // the viewport.
  selection_->SetChangedCallback([this] { view_->viewport()->update(); });
  view_->setSelectionModel(selection_);
  delete qtSelection;
  QObject::connect(view_, &QWidget::customContextMenuRequested, view_,
                   [this](const QPoint&) { OnRowsContextMenu(QCursor::pos()); });

  BuildColumns();
  ReadColumnSettings();
  BuildMenus();
  LoadPlaylistFromAutomaticFile();
}

PlaylistPanel::~PlaylistPanel() {
  // Must come before the window is deleted below; without a window there is nothing to write from.
  if (window_) WriteColumnSettings();
  const bool saveBehind = static_cast<bool>(host_.saveAutomaticPlaylistBehind);
  std::string reason;
  // Saved here only when the host does not take over the saving. A failure is reported to the host
  // if it gave a callback, and closing goes on either way.
  if (!saveBehind && !::playlist::SaveAutomaticPlaylist(rows_, &reason) && host_.automaticPlaylistNotSaved)
    host_.automaticPlaylistNotSaved(::playlist::AutomaticPlaylistPath(), reason);
  if (rowWindows_) rowWindows_->CloseAll();
  delete window_.data();
  // The rows go once nothing shows them any more.
  if (saveBehind) host_.saveAutomaticPlaylistBehind(std::move(rows_));
  // A panel built later may have taken the place already, and its pointer must stay.
  if (g_panel == this) g_panel = nullptr;
}

QWidget* PlaylistPanel::Window() { return window_; }
QWidget* PlaylistPanel::ListControl() { return view_; }

// --- The frame ---------------------------------------------------------------

void PlaylistPanel::ChangeRows(const std::function<void()>& change) {
  // Frame for operations that change many rows: painting is held off from the model reset until
  // the current row has been given back, so no half-changed list is seen. Scrolling is left to the
  // caller, after this returns. Without a view the change runs on the store alone.
  if (!view_) {
    change();
    return;
  }
  view_->setUpdatesEnabled(false);
  model_->ChangeAll(change);
  ShowStoreState();
  view_->setUpdatesEnabled(true);
}

// Brings the view in line with the store after a change: the store's focused row becomes Qt's
// current row, and everything visible is repainted. A focused row of -1 leaves the index invalid,
// which means no current row.
void PlaylistPanel::ShowStoreState() {
  if (!view_) return;
  // Giving the view its current row must not scroll it: only the operations
  // that say so scroll.
  const bool autoScroll = view_->hasAutoScroll();
  view_->setAutoScroll(false);
  const int focused = rows_.FocusedRow();
  QModelIndex current;
  if (focused >= 0) {
    int column = view_->horizontalHeader()->logicalIndexAt(0);
    if (column < 0) column = 0;
    current = model_->index(focused, column);
  }
  selection_->ShowStoreFocus(current);
  // Put back to what it was, not simply switched on.
  view_->setAutoScroll(autoScroll);
  view_->viewport()->update();
}

void PlaylistPanel::ScrollRowIntoView(int row) {
  // Callers may pass -1 for no row; nothing scrolls then.
  if (!view_ || row < 0 || row >= rows_.RowCount()) return;
  view_->LayOutNow();
  QScrollBar* bar = view_->verticalScrollBar();
  const int top = view_->rowViewportPosition(row);
  const int height = view_->rowHeight(row);
  const int visible = view_->viewport()->height();
  // Scrolls by the least amount, in pixels, which relies on the view's ScrollPerPixel mode. In a
  // view 400 high, a row 20 high at 390 ends at 410, so the bar moves by 10; a row at -30 moves it
  // back by 30.
  if (top < 0)
    bar->setValue(bar->value() + top);
  else if (top + height > visible)
    bar->setValue(bar->value() + top + height - visible);
}

void PlaylistPanel::ScrollFocusIntoView() { ScrollRowIntoView(rows_.FocusedRow()); }

void PlaylistPanel::SetRowState(int row, bool selected, bool focused) {
  if (row < 0 || row >= rows_.RowCount()) return;
  rows_.SetState(row, ::playlist::kRowSelected, selected ? ::playlist::kRowSelected : 0u);
  // Passing false for focused leaves the row's focus flag as it is; it does not remove it.
  if (focused) rows_.SetState(row, ::playlist::kRowFocused, ::playlist::kRowFocused);
  ShowStoreState();
}

// ChangeRows switches updates on again when it ends, so it also ends an earlier SetRedraw(false).
void PlaylistPanel::SetRedraw(bool on) {
  if (view_) view_->setUpdatesEnabled(on);
}

void PlaylistPanel::AppendRows(::playlist::PlaylistRows& rows) {
  // Counted before the rows are handed over, because the model has to announce the number first.
  const int count = rows.RowCount();
  if (count == 0) return;
  auto append = [&] {
    const int first = rows_.TakeRowsFrom(rows);
    for (int row = first; row < rows_.RowCount(); ++row) {
      // Each new row gets its position as item param and the position plus one as its "#" text:
      // appending 2 rows to 5 gives params 5 and 6 and the texts "6" and "7".
      rows_.SetItemParam(row, row);
      rows_.SetCell(row, ::playlist::kColumnIndex, std::to_string(row + 1));
    }
  };
  if (!model_) return append();
  model_->Append(count, append);
}

// --- Selection ---------------------------------------------------------------

void PlaylistPanel::SelectAll() {
  ::playlist::SelectAll(rows_);
  ShowStoreState();
  if (view_) view_->setFocus();
}

void PlaylistPanel::SelectNone() {
  ::playlist::SelectNone(rows_);
  ShowStoreState();
}

void PlaylistPanel::InvertSelection() {
  ::playlist::InvertSelection(rows_);
  ShowStoreState();
  if (view_) view_->setFocus();
}

// --- Sorting and reordering --------------------------------------------------

void PlaylistPanel::SortByColumn(int position) {
  ChangeRows([&] { ::playlist::SortByColumn(rows_, sortState_, position); });
  ScrollFocusIntoView();
}

// Done as a sort by the "#" column, so it shares sortState_ and the scrolling with the other
// sorts.
void PlaylistPanel::Reverse() { SortByColumn(::playlist::kColumnIndex); }

void PlaylistPanel::Randomize() { RandomizeWithSeed(::playlist::NextShuffleSeed()); }

void PlaylistPanel::RandomizeWithSeed(uint32_t seed) {
  ChangeRows([&] { ::playlist::Randomize(rows_, sortState_, seed); });
  ScrollFocusIntoView();
}

void PlaylistPanel::MoveSelectedTo(int target) {
  ChangeRows([&] { ::playlist::MoveSelectedTo(rows_, target); });
}

void PlaylistPanel::MoveSelectedUp() {
  // Filled in by the change and used only after ChangeRows has returned, when the rows can be
  // measured in their new places. If it is still -1, nothing scrolls.
  int scrollTo = -1;
  ChangeRows([&] { scrollTo = ::playlist::MoveSelectedUp(rows_); });
  ScrollRowIntoView(scrollTo);
}

void PlaylistPanel::MoveSelectedDown() {
  int scrollTo = -1;
  ChangeRows([&] { scrollTo = ::playlist::MoveSelectedDown(rows_); });
  ScrollRowIntoView(scrollTo);
}

// --- Removing ----------------------------------------------------------------

void PlaylistPanel::RemoveSelected() {
  ChangeRows([&] { ::playlist::RemoveSelected(rows_); });
}

void PlaylistPanel::CropSelected() {
  ChangeRows([&] { ::playlist::CropSelected(rows_); });
}

void PlaylistPanel::Clear() {
  ChangeRows([&] { ::playlist::Clear(rows_); });
}

void PlaylistPanel::RemoveMissingFiles() {
  if (host_.removeMissingFilesBehind) {
    // Views into the cells are enough for spotting repeats, as no row changes during the loop. The
    // list itself gets copies, so it stays valid whatever happens to the rows later. Rows with
    // paths a, b, a give the list a, b.
    std::unordered_set<std::string_view> seen;
    seen.reserve(static_cast<size_t>(rows_.RowCount()));
    std::vector<std::string> paths;
    for (int row = 0; row < rows_.RowCount(); ++row) {
      const std::string_view path = rows_.Cell(row, ::playlist::kColumnFilePath);
      if (seen.insert(path).second) paths.emplace_back(path);
    }
    // When the host answers true it has taken the job, and no row is removed here. On false the
    // check runs below on the rows themselves, so it does not matter that the list was moved away.
    if (paths.empty() || host_.removeMissingFilesBehind(std::move(paths))) return;
  }
  ChangeRows([&] { ::playlist::RemoveMissingFiles(rows_); });
}

void PlaylistPanel::RemoveRowsWithPaths(const std::vector<std::string>& paths) {
  // The set only refers to the caller's strings, which live until this call ends. Paths are
  // compared byte for byte, and every row with a listed path goes, repeats included; the rows left
  // are then renumbered.
  const std::unordered_set<std::string_view> gone(paths.begin(), paths.end());
  ChangeRows([&] {
    rows_.DeleteRowsWhere(
        [&](int row) { return gone.count(rows_.Cell(row, ::playlist::kColumnFilePath)) != 0; });
    ::playlist::Renumber(rows_);
  });
}

void PlaylistPanel::RemoveDuplicateEntries() {
  ChangeRows([&] { ::playlist::RemoveDuplicateEntries(rows_); });
}

// --- Dragging the selection --------------------------------------------------

int PlaylistPanel::RowAt(const QPoint& point) const {
  if (!view_) return -1;
  const QModelIndex index = view_->indexAt(point);
  return index.isValid() ? index.row() : -1;
}

void PlaylistPanel::OnDragBegin() {
  dragging_ = true;
  if (view_) view_->setFocus();
}

void PlaylistPanel::OnDragMove(const QPoint& point, bool captureHeld) {
  if (!dragging_) return;
  std::string title = "Bransomelle ";
  const int row = RowAt(point);
  // Rows count from 0 but are shown from 1, so row 4 reads "Move to 5". Over empty space the title
  // has no target.
  if (row >= 0) title += "| Move to " + std::to_string(row + 1);
  if (host_.setMainWindowTitle) host_.setMainWindowTitle(title);
  // Losing the capture ends the drag here, so the view treats the events that follow as ordinary
  // ones.
  if (!captureHeld) dragging_ = false;
}

void PlaylistPanel::OnDragDrop(const QPoint& point, bool captureHeld) {
  dragging_ = false;
  // The capture was taken away (Escape): the release is no drop.
  if (!captureHeld) return;
  // The first selected row gets the focus before the move, so this holds even when the drop hits
  // no row and the order stays as it was.
  const int first = rows_.FindNextRow(-1, ::playlist::kRowSelected);
  if (first >= 0) rows_.SetState(first, ::playlist::kRowFocused, ::playlist::kRowFocused);
  const int target = RowAt(point);
  if (target < 0) {
    ShowStoreState();
    return;
  }
  // The drop keeps redrawing on and does not scroll.
  model_->ChangeAll([&] { ::playlist::MoveSelectedTo(rows_, target); });
  ShowStoreState();
}

// --- Track clipboard ---------------------------------------------------------

void PlaylistPanel::SetClipboardText(std::unique_ptr<HeapBuf> text, ::playlist::ClipboardAction action) {
  // No text means nothing was copied or cut; the old clipboard and the status line are left alone.
  if (!text) return;
  // Worded before the text is handed over, since text is empty after release().
  const std::string message = ::playlist::ClipboardStatusText(action, text.get());
  {
    // The lock covers only the swap, in which the engine takes over the text; the host is called
    // after it is released.
    std::lock_guard<engine::GlobalStateMutex> hold(engine::GlobalStateLock());
    engine::SetTrackClipboard(text.release());
  }
  if (host_.flashStatus) host_.flashStatus(message);
}

void PlaylistPanel::CopySelected() {
  SetClipboardText(::playlist::BuildClipboardText(rows_), ::playlist::ClipboardAction::kCopied);
}

void PlaylistPanel::CutSelected() {
  std::unique_ptr<HeapBuf> text;
  // The rows go only when the text holds them whole.
  ChangeRows([&] { text = ::playlist::CutSelectedRows(rows_); });
  SetClipboardText(std::move(text), ::playlist::ClipboardAction::kCut);
}

void PlaylistPanel::PasteClipboard() {
  const HeapBuf* text = nullptr;
  {
    std::lock_guard<engine::GlobalStateMutex> hold(engine::GlobalStateLock());
    // Without a player the text stays null and the paste does nothing.
    if (engine::Player* player = engine::ThePlayer()) text = player->trackClipboard;
  }
  // Read without the lock: only this thread replaces or frees the text.
  if (!text || rows_.FindNextRow(-1, ::playlist::kRowSelected | ::playlist::kRowFocused) < 0) return;
  ChangeRows([&] { ::playlist::PasteClipboardText(rows_, *text); });
  if (host_.flashStatus)
    host_.flashStatus(::playlist::ClipboardStatusText(::playlist::ClipboardAction::kPasted, text));
}

// --- Find --------------------------------------------------------------------

int PlaylistPanel::FindFirst(const std::string& text) {
  // Fills matches_, which FindNext, FindPrevious and KeepCurrentMatch then work from. It holds row
  // numbers, so it fits only while the rows keep their places.
  const int count = ::playlist::FindFirst(rows_, matches_, text);
  ShowStoreState();
  if (count > 0) ScrollRowIntoView(matches_.rows.front());
  return count;
}

void PlaylistPanel::FindNext() {
  const int row = ::playlist::FindNext(rows_, matches_);
  ShowStoreState();
  ScrollRowIntoView(row);
}

void PlaylistPanel::FindPrevious() {
  const int row = ::playlist::FindPrevious(rows_, matches_);
  ShowStoreState();
  ScrollRowIntoView(row);
}

// Returns how many matches there were, not how many rows are kept: with 7 matches and current 2,
// only the row in matches_.rows[2] ends up selected and focused, and the result is 7. Without
// matches the selection ends up empty and the result is 0.
int PlaylistPanel::KeepCurrentMatch() {
  const int count = static_cast<int>(matches_.rows.size());
  ::playlist::SelectNone(rows_);
  int row = -1;
  if (count > 0 && matches_.current >= 0 && matches_.current < count) {
    row = matches_.rows[static_cast<size_t>(matches_.current)];
    rows_.SetState(row, ::playlist::kRowSelected | ::playlist::kRowFocused,
                   ::playlist::kRowSelected | ::playlist::kRowFocused);
  }
  // The search is over, so a later step finds no matches to move through.
  matches_.rows.clear();
  matches_.current = 0;
  ShowStoreState();
  ScrollRowIntoView(row);
  return count;
}

::playlist::SavedSelection PlaylistPanel::GetSelection() const { return ::playlist::GetSelection(rows_); }

void PlaylistPanel::RestoreSelection(const ::playlist::SavedSelection& saved) {
  ::playlist::RestoreSelection(rows_, saved);
  ShowStoreState();
  // Searching may have scrolled the list away, so the focused row is brought back into sight.
  ScrollFocusIntoView();
}

}  // namespace ui::playlist
