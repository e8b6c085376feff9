#pragma once
// The playlist panel: the lower part of the main window, one list filling it.
// Each row is one media file with its 18 cell texts; the rows live in a
// PlaylistRows store that the list shows, and every operation works on the
// store and then shows it. The panel reads its column settings, colours and
// the automatic playlist when it is made, and writes them back when it is
// destroyed. UI thread only; the file tasks reach it through the UI thread.
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "playlist/playlist_editing.h"
#include "playlist/playlist_find.h"
#include "playlist/playlist_rows.h"
#include "playlist/track_clipboard_text.h"
#include "ui/kit/panel_interfaces.h"
#include "ui/playlist/playlist_panel_host.h"

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace ui::playlist {

class PlaylistListView;
class PlaylistModel;
class RowSelectionModel;

inline constexpr int kPlaylistListControlId = 1076;
inline constexpr char kPlaylistSettingsSection[] = "bransomelle";
inline constexpr char kPlaylistColorSection[] = "preferences";
inline constexpr uint32_t kDefaultPlaylistBackground = 0x333333;
inline constexpr uint32_t kDefaultPlaylistText = 0xD2D2D2;

using ColumnOrder = std::array<int, ::playlist::kPlaylistColumnCount>;

class PlaylistPanel : public ui::PlaylistPanelInterface {
 public:
  // Makes the panel's window as a child of parent: the columns with their
  // saved widths and order, the colours, the menus, then the rows of the
  // automatic playlist.
  PlaylistPanel(QWidget* parent, PlaylistPanelHost host);
  // Writes the column order and widths and the automatic playlist, then
  // destroys the window.
  ~PlaylistPanel() override;
  PlaylistPanel(const PlaylistPanel&) = delete;
  PlaylistPanel& operator=(const PlaylistPanel&) = delete;

  // --- What the main window and the keys use ---
  QWidget* Window() override;
  QWidget* ListControl() override;
  void OnCommand(int commandId) override;
  bool SavePlaylist(const std::string& path, std::string* failureReason) override;
  void CutSelected() override;
  void CopySelected() override;
  void PasteClipboard() override;
  void ShowSortMenu() override;
  void Reverse() override;
  void Randomize() override;
  void SelectAll() override;
  void SelectNone() override;
  void InvertSelection() override;
  void RemoveSelected() override;
  void CropSelected() override;
  void Clear() override;
  void RemoveMissingFiles() override;
  void RemoveDuplicateEntries() override;
  void MoveSelectedUp() override;
  void MoveSelectedDown() override;
  void LoadToDeckA() override;
  void LoadToDeckB() override;
  void ApplyColors(uint32_t backgroundRgb, uint32_t textRgb) override {
    ApplyListColors(backgroundRgb, textRgb);
  }

  // --- Rows ---
  const ::playlist::PlaylistRows& Rows() const { return rows_; }
  void SortByColumn(int position);
  void RandomizeWithSeed(uint32_t seed);
  void MoveSelectedTo(int target);
  // Appends the file's row through the tagger; nothing when none takes it.
  void AddFile(const std::string& path);
  // Dropped paths: a folder adds its media files, anything else is offered
  // to the tagger. The new rows end selected, the last row focused.
  void OnDropFiles(const std::vector<std::string>& paths);
  // Appends the rows of a playlist file (UI thread); 1 when it was accepted.
  int LoadPlaylist(const std::string& path);
  void LoadToDeck(int deckIndex);
  void OpenFileLocation();
  void ShowProperties();
  void PreviewArtwork();
  // The open properties and artwork windows, or null.
  QWidget* PropertiesWindowShown() const {
    return rowWindows_ ? rowWindows_->PropertiesWindowShown() : nullptr;
  }
  QWidget* ArtworkWindowShown() const { return rowWindows_ ? rowWindows_->ArtworkWindowShown() : nullptr; }
  // Sets the selected and focused states of one row (as a click would).
  void SetRowState(int row, bool selected, bool focused);
  void ScrollRowIntoView(int row);

  // --- For the file tasks, on the UI thread ---
  // Deletes every row whose File path is one of paths, then renumbers.
  void RemoveRowsWithPaths(const std::vector<std::string>& paths);
  // Appends the rows whole and takes them; they get item parameters and "#"
  // cells from their places.
  void AppendRows(::playlist::PlaylistRows& rows);
  void SetRedraw(bool on);

  // --- For the find window ---
  int FindFirst(const std::string& text);
  void FindNext();
  void FindPrevious();
  // Keeps only the current match selected and focused; returns the number
  // of matches there were.
  int KeepCurrentMatch();
  ::playlist::SavedSelection GetSelection() const;
  void RestoreSelection(const ::playlist::SavedSelection& saved);
  const ::playlist::FindMatches& Matches() const { return matches_; }
  // Byte length of the find window's text at its last search; kept across
  // openings of the window.
  int& FindLastLength() { return findLastLength_; }

  // --- Columns, colours, menus ---
  // 0 for a hidden column.
  int ColumnWidth(int position) const;
  void SetColumnWidth(int position, int width);
  // The column position shown at each display position.
  ColumnOrder DisplayOrder() const;
  void SetDisplayOrder(const ColumnOrder& order);
  // Both as stored in the settings, 0xRRGGBB.
  void ApplyListColors(uint32_t backgroundRgb, uint32_t textRgb);
  void OnHeaderContextMenu(const QPoint& globalPoint);
  void OnRowsContextMenu(const QPoint& globalPoint);
  QMenu* RowMenu() const { return rowMenu_; }
  QMenu* HeaderMenu() const { return headerMenu_; }
  QMenu* SortMenu() const { return sortMenu_; }
  QAction* MenuAction(QMenu* menu, int commandId) const;
  // How menus are opened (tests record them instead); default: popup.
  void SetMenuPresenter(std::function<void(QMenu*, const QPoint&)> present);

  // --- Dragging rows (viewport coordinates of the list) ---
  void OnDragBegin();
  void OnDragMove(const QPoint& point, bool captureHeld);
  void OnDragDrop(const QPoint& point, bool captureHeld);
  bool IsDragging() const { return dragging_; }
  // The row under a point of the list's viewport, or -1.
  int RowAt(const QPoint& point) const;

  PlaylistListView* View() const { return view_; }

 private:
  friend class PlaylistListView;

  // The frame of an operation that removes or reorders rows: redrawing off,
  // the change, the view shown the store's rows and states, redrawing on.
  void ChangeRows(const std::function<void()>& change);
  // The view shows the store's selection and focus: Qt's current index
  // follows the focused row, and the rows are painted again.
  void ShowStoreState();
  void ScrollFocusIntoView();

  void LoadPlaylistFromAutomaticFile();
  void BuildColumns();
  void ReadColumnSettings();
  void WriteColumnSettings();
  void ApplyDefaultColumns();
  void ToggleColumn(int position);
  void BuildMenus();
  void PresentMenu(QMenu* menu, const QPoint& globalPoint);
  void SetClipboardText(std::unique_ptr<HeapBuf> text, ::playlist::ClipboardAction action);

  PlaylistPanelHost host_;
  ::playlist::PlaylistRows rows_;
  ::playlist::PlaylistSortState sortState_;
  ::playlist::FindMatches matches_;
  int findLastLength_ = 0;
  QPointer<QWidget> window_;
  PlaylistListView* view_ = nullptr;
  PlaylistModel* model_ = nullptr;
  RowSelectionModel* selection_ = nullptr;
  QMenu* rowMenu_ = nullptr;
  QMenu* headerMenu_ = nullptr;
  QMenu* sortMenu_ = nullptr;
  std::array<bool, ::playlist::kPlaylistColumnCount> tickedAtOpen_{};
  std::function<void(QMenu*, const QPoint&)> presentMenu_;
  bool dragging_ = false;
  std::unique_ptr<ui::RowWindows> rowWindows_;
};

// The panel of the running main window, or null.
PlaylistPanel* ThePlaylistPanel();

}  // namespace ui::playlist
