#pragma once
// The fixed cell positions of a playlist row and the key each one has in the
// playlist files and the track clipboard. A row's cells keep these positions
// whatever order the panel shows its columns in.
#include <string_view>

namespace playlist {

inline constexpr int kPlaylistColumnCount = 18;

enum ColumnPosition : int {
  kColumnType = 0,
  kColumnIndex = 1,  // "#": the row's 1-based position
  kColumnTitle = 2,
  kColumnArtist = 3,
  kColumnAlbum = 4,
  kColumnLength = 5,
  kColumnGenre = 6,
  kColumnTrack = 7,
  kColumnYear = 8,
  kColumnBitrate = 9,
  kColumnChannels = 10,
  kColumnSampleRate = 11,
  kColumnFileName = 12,
  kColumnFileExtension = 13,
  kColumnFileSize = 14,
  kColumnSha1 = 15,
  kColumnFilePath = 16,  // the entry's identity for every action on its file
  kColumnComment = 17,
};

// The key of a column position in a playlist file ("TYPE", "INDEX", ...,
// "COMMENT"), written in capitals; "" for a position out of range.
const char* PlaylistKey(int position);
// The position whose key equals key without regard to ASCII case, or -1.
int ColumnForPlaylistKey(std::string_view key);

}  // namespace playlist
