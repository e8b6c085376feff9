#pragma once
// The automatic playlist: the panel's rows kept from one run to the next in
// "bransomelle.epl" in the settings folder, read once at start-up and written
// once at shut-down.
#include <string>

#include "playlist/playlist_rows.h"

namespace playlist {

inline constexpr char kAutomaticPlaylistName[] = "bransomelle.epl";
inline constexpr char kRefusedPlaylistSuffix[] = ".bak";

// The settings folder followed by kAutomaticPlaylistName.
std::string AutomaticPlaylistPath();

// Appends the automatic playlist's rows (none on a first run); the result of
// LoadPlaylist. A file that exists but is refused as a playlist is kept as
// "bransomelle.epl.bak" (replacing an older one), so that the save at
// shut-down never overwrites the only copy of rows that could not be read.
int LoadAutomaticPlaylist(PlaylistRows& rows);
// Writes every row to the automatic playlist; false when the save failed (the
// previous file then stays as it was).
bool SaveAutomaticPlaylist(const PlaylistRows& rows);

}  // namespace playlist
