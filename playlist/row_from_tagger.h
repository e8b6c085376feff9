#pragma once
// A playlist row made from a media file: the 18 cell texts that the panel
// shows, computed from the file's tagger. Usable on any thread; each call
// makes, uses and destroys its own tagger.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "playlist/playlist_columns.h"
#include "playlist/playlist_rows.h"

class FileTagger;

namespace playlist {

using RowCells = std::array<std::string, kPlaylistColumnCount>;

// "m:ss" of the whole seconds (minutes not limited to 59); "0:00" for a
// length of 0 or less, or not a number.
std::string FormatLengthCell(double seconds);
// "" for 0, else the number.
std::string FormatTrackOrYearCell(int value);
std::string FormatBitrateCell(int kilobitsPerSecond);  // "320 kbit/s"
std::string FormatSampleRateCell(double hertz);        // "44100 Hz"
std::string FormatFileSizeCell(int64_t bytes);         // "1.00 MB" for 1024 x 1024 bytes

// Every cell of a file's row except "#", which is the row's position and is
// written where the row is placed. Texts of the tagger are kept whole.
RowCells RowCellsFromTagger(FileTagger& tagger);

// The cells of the file at path through the first "tagger" item that accepts
// it; nothing when none does.
std::optional<RowCells> ReadRowCells(const std::string& path);

// Appends a row holding the cells, with its item parameter set to its index
// and its "#" cell to its 1-based position; returns its index.
int AppendRow(PlaylistRows& rows, const RowCells& cells);

}  // namespace playlist
