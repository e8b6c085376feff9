/*
 * Turns what a file's tagger reports into the cell texts of one playlist row, and puts such a row
 * at the end of the list. ReadRowCells makes a tagger for a path and hands it to
 * RowCellsFromTagger, which copies the texts and formats the numbers; AppendRow writes the result
 * into the rows. The "#" cell stays empty until AppendRow, because only there is the position
 * known.
 */
#include "playlist/row_from_tagger.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "pluginhost/file_tagger.h"
#include "pluginhost/lookups.h"

namespace playlist {
namespace {

std::string TextOf(const char* text) { return text ? std::string(text) : std::string(); }

// The length's whole seconds as a 32-bit count, truncated toward zero;
// lengths beyond that range are held at its end rather than wrapping.
int WholeSeconds(double seconds) {
  // Written as a negated test so that NaN, which fails every comparison, also gives 0 and never
  // reaches the cast.
  if (!(seconds > 0)) return 0;
  // Tested before the cast, since converting a double outside int's range is undefined.
  if (seconds >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(seconds);
}

}  // namespace

std::string FormatLengthCell(double seconds) {
  const int total = WholeSeconds(seconds);
  char text[32];
  // 3725.9 seconds are 3725 whole ones and print as "62:05".
  std::snprintf(text, sizeof text, "%01d:%02d", total / 60, total % 60);
  return text;
}

std::string FormatTrackOrYearCell(int value) { return value == 0 ? std::string() : std::to_string(value); }

std::string FormatBitrateCell(int kilobitsPerSecond) { return std::to_string(kilobitsPerSecond) + " kbit/s"; }

std::string FormatSampleRateCell(double hertz) {
  char text[512];
  std::snprintf(text, sizeof text, "%.0f Hz", hertz);
  return text;
}

std::string FormatFileSizeCell(int64_t bytes) {
  char text[512];
  // The cast comes first so that the divisions keep the fraction: 1572864 bytes give "1.50 MB".
  std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(bytes) / 1024 / 1024);
  return text;
}

RowCells RowCellsFromTagger(FileTagger& tagger) {
  RowCells cells;
  cells[kColumnType] = TextOf(tagger.GetType());
  cells[kColumnTitle] = TextOf(tagger.GetTitle());
  cells[kColumnArtist] = TextOf(tagger.GetArtist());
  cells[kColumnAlbum] = TextOf(tagger.GetAlbum());
  cells[kColumnLength] = FormatLengthCell(tagger.GetLength());
  cells[kColumnGenre] = TextOf(tagger.GetGenre());
  cells[kColumnTrack] = FormatTrackOrYearCell(tagger.GetTrack());
  cells[kColumnYear] = FormatTrackOrYearCell(tagger.GetYear());
  cells[kColumnBitrate] = FormatBitrateCell(tagger.GetBitrate());
  cells[kColumnChannels] = std::to_string(tagger.GetNumChannels());
  cells[kColumnSampleRate] = FormatSampleRateCell(tagger.GetSampleRate());
  cells[kColumnFileName] = TextOf(tagger.GetFileName());
  cells[kColumnFileExtension] = TextOf(tagger.GetFileExtension());
  cells[kColumnFileSize] = FormatFileSizeCell(tagger.GetFileSize());
  cells[kColumnSha1] = TextOf(tagger.GetSha1());
  cells[kColumnFilePath] = TextOf(tagger.GetFilePath());
  cells[kColumnComment] = TextOf(tagger.GetComment());
  return cells;
}

std::optional<RowCells> ReadRowCells(const std::string& path) {
  // The tagger is destroyed on return; the cells are strings of their own and outlive it.
  std::unique_ptr<FileTagger> tagger(GetCreateFileTagger(path.c_str()));
  if (!tagger) return std::nullopt;
  return RowCellsFromTagger(*tagger);
}

int AppendRow(PlaylistRows& rows, const RowCells& cells) {
  const int row = rows.RowCount();
  rows.InsertRow(row, cells[kColumnType], row);
  for (int cell = kColumnType + 1; cell < kPlaylistColumnCount; ++cell) rows.SetCell(row, cell, cells[cell]);
  // Has to follow the loop, which copies the cells' own "#" text: the row at index 4 ends up
  // showing "5".
  rows.SetCell(row, kColumnIndex, std::to_string(row + 1));
  return row;
}

}  // namespace playlist
