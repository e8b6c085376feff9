#pragma once
// Playlist files: the rows in the playlist format of playlist_text.h, one
// line per key, indented by block, CR LF line ends.
#include <functional>
#include <memory>
#include <string>

#include "playlist/file_text_line_context.h"
#include "playlist/playlist_rows.h"

namespace playlist {

// Puts an output of the test's own in front of the file's.
using TextFileOutputWrapper =
    std::function<std::unique_ptr<TextFileOutput>(std::unique_ptr<TextFileOutput> file)>;

// Writes every row to the file at path, replacing it in one step (see
// platform/file_replacement.h): the text is synced to disk before it takes
// the file's name, so a failed save, or a kill part-way, leaves the old file
// whole. False when the save failed, with the reason in *failureReason when
// given.
bool SavePlaylist(const PlaylistRows& rows, const std::string& path, std::string* failureReason = nullptr);
// The same, writing through what wrapOutput makes of the file's output.
bool SavePlaylist(const PlaylistRows& rows, const std::string& path, std::string* failureReason,
                  const TextFileOutputWrapper& wrapOutput);

// Appends the rows of the file at path and renumbers every row. 1 when a header
// with an accepted version was read, 0 otherwise (also when the file cannot be
// opened, and then nothing changes).
int LoadPlaylist(PlaylistRows& rows, const std::string& path);

}  // namespace playlist
