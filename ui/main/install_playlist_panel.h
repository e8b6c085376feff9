#pragma once
// Puts the playlist into the main window: the panel below the deck view,
// the find window, and the file tasks with their progress window. Call
// before the App is created.
namespace ui {

void InstallPlaylistPanel();

}  // namespace ui
