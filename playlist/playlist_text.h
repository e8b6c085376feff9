#pragma once
// The playlist format over the line format: a header line, one block per row
// holding the row's 18 cells as key lines in column order, and a closing
// line. Playlist files and the track clipboard share it.
//
//   <BRANSOMELLE_PLAYLIST 0.3
//     <PLAYLIST_ITEM 0
//       TYPE FLAC
//       INDEX 1
//       ...
//     >
//   >
#include <string_view>

#include "playlist/playlist_rows.h"
#include "playlist/text_line_context.h"

namespace playlist {

inline constexpr char kPlaylistHeaderLine[] = "<BRANSOMELLE_PLAYLIST 0.3";
inline constexpr char kPlaylistHeaderTag[] = "<BRANSOMELLE_PLAYLIST";
inline constexpr char kPlaylistItemTag[] = "<PLAYLIST_ITEM";
// Files of an older format version are refused.
inline constexpr double kLowestPlaylistVersion = 0.3;

enum class RowsToWrite { kAll, kSelected };

// Writes the header, a block for each row (each selected row), numbered with
// its row index, and the closing line. Cells are written whole, and each
// comes back byte for byte (see AppendValueTokens).
void WritePlaylistText(TextLineContext& context, const PlaylistRows& rows, RowsToWrite which);

// True for a version token of kLowestPlaylistVersion or more. A decimal comma
// reads as a point, and the number is read the same in every process locale.
bool PlaylistVersionAccepted(std::string_view version);

enum class HeaderRule {
  // A playlist file: a key line before an accepted header ends the reading.
  kRequired,
  // The clipboard text: its header is checked when present.
  kChecked,
};

struct PlaylistReadResult {
  bool headerAccepted = false;
  int rowsInserted = 0;
};

// Reads the rows of a playlist text and inserts them, in the text's order,
// from index insertAt on (appended when it is past the end); then every row's
// item parameter and "#" cell are renumbered, so that no malformed text can
// leave two rows with one parameter. Reading stops at a refused header. Each
// block's TYPE line inserts its row; key lines before it, key lines outside
// any block and blocks without a TYPE line add and change nothing, and lines
// longer than kLongestTextLineBytes are skipped whole, so a malformed text never
// touches rows that were there before.
PlaylistReadResult ReadPlaylistText(TextLineContext& context, PlaylistRows& rows, int insertAt,
                                    HeaderRule headerRule);

}  // namespace playlist
