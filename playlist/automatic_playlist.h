#pragma once
// The automatic playlist: the panel's rows kept from one run to the next in
// "bransomelle.epl" in the settings folder, read once at start-up and written
// once at shut-down.
#include <string>
#include <thread>

#include "playlist/playlist_rows.h"

namespace playlist {

inline constexpr char kAutomaticPlaylistName[] = "bransomelle.epl";
inline constexpr char kRefusedPlaylistSuffix[] = ".bak";

// The settings folder followed by kAutomaticPlaylistName.
std::string AutomaticPlaylistPath();

// Appends the automatic playlist's rows (none on a first run); the result of
// LoadPlaylist. A file that exists but is refused as a playlist is renamed
// before the save at shut-down could overwrite the only copy of rows that
// could not be read: to "bransomelle.epl.bak", or, when that is taken by an
// earlier refusal, "bransomelle.epl.2.bak", "bransomelle.epl.3.bak" and on.
// The name it got goes to *keptAs (empty when nothing was renamed).
int LoadAutomaticPlaylist(PlaylistRows& rows, std::string* keptAs = nullptr);
// What the user is told once a refused automatic playlist was renamed.
std::string RefusedPlaylistKeptText(const std::string& keptAs);
// Writes every row to the automatic playlist; false when the save failed (the
// previous file then stays as it was), with the reason in *failureReason.
bool SaveAutomaticPlaylist(const PlaylistRows& rows, std::string* failureReason = nullptr);

// The save at quit, on a thread of its own: it takes the rows, writes them and
// syncs the file while the rest of the shut-down goes on, and frees them
// there. The program waits for it before it ends, so nothing is lost; a busy
// disk then holds the end, not the window.
class AutomaticPlaylistSave {
 public:
  explicit AutomaticPlaylistSave(PlaylistRows rows);
  // Finish().
  ~AutomaticPlaylistSave();
  AutomaticPlaylistSave(const AutomaticPlaylistSave&) = delete;
  AutomaticPlaylistSave& operator=(const AutomaticPlaylistSave&) = delete;

  // Waits until the file is whole on disk, or the save failed: then false,
  // with the reason in *failureReason. Later calls answer the same.
  bool Finish(std::string* failureReason = nullptr);
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  PlaylistRows rows_;
  bool saved_ = false;
  std::string failureReason_;
  std::thread thread_;
};

}  // namespace playlist
