#include "playlist/playlist_file.h"

#include <cstdio>

#include "platform/paths.h"
#include "playlist/playlist_text.h"

namespace playlist {

std::string PlaylistSaveTemporaryPath(const std::string& path) { return path + ".tmp"; }

bool SavePlaylist(const PlaylistRows& rows, const std::string& path) {
  return SavePlaylist(rows, path, CreateTextFileOutput);
}

bool SavePlaylist(const PlaylistRows& rows, const std::string& path, const TextFileOutputFactory& openOutput) {
  const std::string temporary = PlaylistSaveTemporaryPath(path);
  auto output = openOutput(temporary);
  if (!output) return false;
  bool written;
  {
    FileTextLineContext context(std::move(output));
    WritePlaylistText(context, rows, RowsToWrite::kAll);
    written = context.Finish();
  }
  // rename() replaces the old file in one step: a reader sees the old text or
  // the new one, and a save that stopped half way leaves the old one.
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    platform::RemoveFile(temporary);
    return false;
  }
  return true;
}

int LoadPlaylist(PlaylistRows& rows, const std::string& path) {
  auto context = OpenTextLineContextForRead(path);
  if (!context) return 0;
  const PlaylistReadResult result = ReadPlaylistText(*context, rows, rows.RowCount(), HeaderRule::kRequired);
  return result.headerAccepted ? 1 : 0;
}

}  // namespace playlist
