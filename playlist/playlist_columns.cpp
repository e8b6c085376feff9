/*
 * Translates between cell positions and file keys through one table indexed by position; the
 * reverse lookup searches it in order.
 */
#include "playlist/playlist_columns.h"

#include "playlist/ascii_text.h"

namespace playlist {
namespace {

// Entries must stay in ColumnPosition order. Leaving one out would still compile, with a null
// pointer at the end.
constexpr const char* kKeys[kPlaylistColumnCount] = {
    "TYPE",     "INDEX",         "TITLE",    "ARTIST",  "ALBUM",    "LENGTH",
    "GENRE",    "TRACK",         "YEAR",     "BITRATE", "CHANNELS", "SAMPLERATE",
    "FILENAME", "FILEEXTENSION", "FILESIZE", "SHA",     "FILEPATH", "COMMENT",
};

}  // namespace

const char* PlaylistKey(int position) {
  return position >= 0 && position < kPlaylistColumnCount ? kKeys[position] : "";
}

int ColumnForPlaylistKey(std::string_view key) {
  for (int position = 0; position < kPlaylistColumnCount; ++position)
    if (EqualsIgnoringAsciiCase(key, kKeys[position])) return position;
  return -1;
}

}  // namespace playlist
