#pragma once
// What the playlist panel needs from the main window. The main window fills
// it in when it makes the panel, so that this library needs neither the main
// window nor the media loader. Every callback runs on the UI thread; one left
// empty does nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "playlist/playlist_rows.h"
#include "ui/kit/row_windows.h"

namespace ui::playlist {

struct PlaylistPanelHost {
  // The main window's status flash ("| Copied 1234 bytes").
  std::function<void(const std::string& text)> flashStatus;
  // The main window's title while rows are dragged ("Bransomelle | Move to 7").
  std::function<void(const std::string& title)> setMainWindowTitle;
  // A command of the main menu (the row menu's cut, copy and paste go there).
  std::function<void(int commandId)> sendMainCommand;
  // Starts preparing the file for deck 0 (A) or 1 (B); called only when
  // that deck is not busy, without the GlobalStateLock held.
  std::function<void(const std::string& path, int deckIndex)> loadTrack;
  // Shows the folder in the desktop's file manager.
  std::function<void(const std::string& folder)> openFolder;
  // Made once with the panel; without it the row menu's properties and
  // artwork preview open nothing.
  std::function<std::unique_ptr<ui::RowWindows>()> createRowWindows;
  // Hands the playlist's distinct File paths to the file tasks, which look
  // at them behind their progress window and remove the rows of the missing
  // ones (RemoveRowsWithPaths); false when they cannot take them. Without it
  // the panel looks at the files itself.
  std::function<bool(std::vector<std::string> paths)> removeMissingFilesBehind;
  // Takes the rows as the panel goes, to save them as the automatic playlist
  // behind the rest of the shut-down (AutomaticPlaylistSave); whoever takes
  // them tells a failure. Without it the panel saves them itself.
  std::function<void(::playlist::PlaylistRows rows)> saveAutomaticPlaylistBehind;
  // The automatic playlist could not be saved as the panel went (path and
  // the reason); the main window tells the user once its shut-down is done.
  std::function<void(const std::string& path, const std::string& reason)> automaticPlaylistNotSaved;
};

}  // namespace ui::playlist
