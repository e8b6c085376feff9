// The panel's files: adding media files and dropped folders, the playlist
// files, and the row actions on the focused or selected rows' files.
#include <cstdlib>
#include <mutex>

#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "playlist/automatic_playlist.h"
#include "playlist/folder_scan.h"
#include "playlist/playlist_file.h"
#include "playlist/row_from_tagger.h"
#include "ui/playlist/playlist_list_view.h"
#include "ui/playlist/playlist_panel.h"

namespace ui::playlist {
namespace {

using ::playlist::kColumnFilePath;
using ::playlist::kRowFocused;
using ::playlist::kRowSelected;

// The text before the last separator, searched from the last character down
// to the second; "" when there is none.
std::string FolderOfPath(const std::string& path) {
  for (size_t i = path.size(); i-- > 1;)
    if (path[i] == '/' || path[i] == '\\') return path.substr(0, i);
  return {};
}

}  // namespace

void PlaylistPanel::LoadPlaylistFromAutomaticFile() {
  std::string keptAs;
  ChangeRows([&] { ::playlist::LoadAutomaticPlaylist(rows_, &keptAs); });
  // Told once, now: the rows it held are missing from this run's list.
  if (!keptAs.empty())
    platform::ShowMessage(::playlist::RefusedPlaylistKeptText(keptAs), "Bransomelle error",
                          platform::MessageButtons::Ok, window_ ? window_->window() : nullptr);
}

int PlaylistPanel::LoadPlaylist(const std::string& path) {
  int accepted = 0;
  ChangeRows([&] { accepted = ::playlist::LoadPlaylist(rows_, path); });
  return accepted;
}

bool PlaylistPanel::SavePlaylist(const std::string& path, std::string* failureReason) {
  return ::playlist::SavePlaylist(rows_, path, failureReason);
}

void PlaylistPanel::AddFile(const std::string& path) {
  std::optional<::playlist::RowCells> cells = ::playlist::ReadRowCells(path);
  if (!cells) return;
  ::playlist::PlaylistRows row;
  ::playlist::AppendRow(row, *cells);
  AppendRows(row);
}

void PlaylistPanel::OnDropFiles(const std::vector<std::string>& paths) {
  const int firstNew = rows_.RowCount();
  ::playlist::PlaylistRows added;
  auto add = [&](const std::string& path) {
    if (std::optional<::playlist::RowCells> cells = ::playlist::ReadRowCells(path))
      ::playlist::AppendRow(added, *cells);
  };
  for (const std::string& path : paths) {
    // Only folder scans filter by extension; a dropped file is offered to the
    // tagger whatever its name.
    if (platform::IsFolder(path)) {
      for (const std::string& found : ::playlist::ScanFolderForMedia(path, ::playlist::kScanExtensionList))
        add(found);
    } else {
      add(path);
    }
  }
  AppendRows(added);
  ::playlist::SelectNone(rows_);
  for (int row = firstNew; row < rows_.RowCount(); ++row) rows_.SetState(row, kRowSelected, kRowSelected);
  const int last = rows_.RowCount() - 1;
  if (last >= 0) rows_.SetState(last, kRowFocused, kRowFocused);
  ShowStoreState();
  ScrollRowIntoView(last);
}

void PlaylistPanel::LoadToDeckA() { LoadToDeck(engine::kDeckA); }
void PlaylistPanel::LoadToDeckB() { LoadToDeck(engine::kDeckB); }

void PlaylistPanel::LoadToDeck(int deckIndex) {
  bool busy;
  {
    std::lock_guard<engine::GlobalStateMutex> hold(engine::GlobalStateLock());
    busy = engine::IsDeckBusy(deckIndex);
  }
  if (busy) return;
  const int row = rows_.FindNextRow(-1, kRowSelected | kRowFocused);
  if (row < 0) return;
  // The loader is started outside the lock: it takes the lock itself.
  if (host_.loadTrack) host_.loadTrack(std::string(rows_.Cell(row, kColumnFilePath)), deckIndex);
}

void PlaylistPanel::OpenFileLocation() {
  const int row = rows_.FindNextRow(-1, kRowSelected | kRowFocused);
  if (row < 0 || !host_.openFolder) return;
  const std::string folder = FolderOfPath(std::string(rows_.Cell(row, kColumnFilePath)));
  if (folder.empty()) {
    // No folder in the path: the file manager opens at its usual place.
    const char* home = std::getenv("HOME");
    if (home && *home && platform::IsFolder(home)) host_.openFolder(home);
    return;
  }
  if (platform::IsFolder(folder)) host_.openFolder(folder);
}

void PlaylistPanel::ShowProperties() {
  std::vector<std::string> paths;
  for (int row : rows_.RowsWithState(kRowSelected)) paths.emplace_back(rows_.Cell(row, kColumnFilePath));
  if (paths.empty()) return;
  if (rowWindows_) rowWindows_->OpenProperties(std::move(paths), window_);
}

void PlaylistPanel::PreviewArtwork() {
  std::vector<std::string> paths;
  std::vector<int> indexes = rows_.RowsWithState(kRowSelected);
  for (int row : indexes) paths.emplace_back(rows_.Cell(row, kColumnFilePath));
  if (paths.empty()) return;
  if (rowWindows_) rowWindows_->OpenArtwork(std::move(paths), std::move(indexes), window_);
}

}  // namespace ui::playlist
