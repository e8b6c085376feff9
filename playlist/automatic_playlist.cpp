#include "playlist/automatic_playlist.h"

#include <cstdio>

#include "platform/paths.h"
#include "playlist/playlist_file.h"
#include "pluginhost/program_state.h"

namespace playlist {

std::string AutomaticPlaylistPath() { return program::SettingsFolder() + kAutomaticPlaylistName; }

int LoadAutomaticPlaylist(PlaylistRows& rows) {
  const std::string path = AutomaticPlaylistPath();
  if (!platform::IsRegularFile(path)) return 0;
  const int result = LoadPlaylist(rows, path);
  if (result == 0) {
    const std::string kept = path + kRefusedPlaylistSuffix;
    std::rename(path.c_str(), kept.c_str());
  }
  return result;
}

bool SaveAutomaticPlaylist(const PlaylistRows& rows) { return SavePlaylist(rows, AutomaticPlaylistPath()); }

}  // namespace playlist
