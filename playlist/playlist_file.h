#pragma once
// Playlist files: the rows in the playlist format of playlist_text.h, one
// line per key, indented by block, CR LF line ends.
#include <functional>
#include <memory>
#include <string>

#include "playlist/file_text_line_context.h"
#include "playlist/playlist_rows.h"

namespace playlist {

using TextFileOutputFactory = std::function<std::unique_ptr<TextFileOutput>(const std::string& path)>;

// Writes every row to the file at path, replacing it. The text goes to a
// temporary file beside it, which is renamed over the old file only when every
// write and the close succeeded: a failed save returns false and leaves the old
// file whole.
bool SavePlaylist(const PlaylistRows& rows, const std::string& path);
// The same, writing through the outputs that openOutput makes.
bool SavePlaylist(const PlaylistRows& rows, const std::string& path, const TextFileOutputFactory& openOutput);

// Appends the rows of the file at path and renumbers every row. 1 when a header
// with an accepted version was read, 0 otherwise (also when the file cannot be
// opened, and then nothing changes).
int LoadPlaylist(PlaylistRows& rows, const std::string& path);

// The name of the temporary file a save of path writes first.
std::string PlaylistSaveTemporaryPath(const std::string& path);

}  // namespace playlist
