/*
 * Answers what a menu command means in terms of columns, how the menus order the columns and which
 * columns start out visible. One table indexed by column position serves both id lookups, so an
 * entry's place in it must agree with the kColumn constants and with the cells of a row. The
 * tables are built on first use and only read afterwards, so the references handed out stay good.
 */
#include "ui/playlist/playlist_column_table.h"

namespace ui::playlist {

const PlaylistColumnTable& Columns() {
  static const PlaylistColumnTable table = {{
      {40149, "Type", 50, false, 40168},
      {40164, "#", 50, true, 40324},
      {40150, "Title", 200, false, 40169},
      {40151, "Artist", 200, false, 40170},
      {40152, "Album", 200, false, 40171},
      {40153, "Length", 50, true, 40172},
      {40154, "Genre", 80, false, 40173},
      {40155, "Track", 50, true, 40174},
      {40156, "Year", 50, true, 40175},
      {40157, "Bitrate", 80, true, 40176},
      {40158, "Channels", 50, true, 40177},
      {40159, "Sample rate", 80, true, 40178},
      {40160, "File name", 150, false, 40179},
      {40162, "File extension", 80, false, 40181},
      {40163, "File size", 100, true, 40182},
      {40165, "SHA-1", 100, false, 40184},
      {40161, "File path", 150, false, 40180},
      {40166, "Comment", 100, false, 40185},
  }};
  return table;
}

// Searched, not computed, because the ids do not follow the positions: 40161 ("File path") gives
// 16, where subtracting 40149 would give 12.
int ColumnOfMenuId(int menuId) {
  for (int position = 0; position < ::playlist::kPlaylistColumnCount; ++position)
    if (Columns()[position].menuId == menuId) return position;
  return -1;
}

// The "#" column's item, 40324, lies outside the run of the others and still gives 1; an id in no
// entry, such as 40167, gives -1.
int ColumnOfSortItem(int sortItemId) {
  for (int position = 0; position < ::playlist::kPlaylistColumnCount; ++position)
    if (Columns()[position].sortItemId == sortItemId) return position;
  return -1;
}

const std::array<int, ::playlist::kPlaylistColumnCount>& HeaderMenuOrder() {
  using namespace ::playlist;
  static const std::array<int, kPlaylistColumnCount> order = {
      kColumnType,     kColumnIndex,      kColumnTitle,    kColumnArtist,   kColumnAlbum,
      kColumnLength,   kColumnGenre,      kColumnTrack,    kColumnYear,     kColumnBitrate,
      kColumnChannels, kColumnSampleRate, kColumnFileName, kColumnFilePath, kColumnFileExtension,
      kColumnFileSize, kColumnSha1,       kColumnComment,
  };
  return order;
}

const std::array<int, ::playlist::kPlaylistColumnCount>& SortMenuOrder() { return HeaderMenuOrder(); }

bool ShownByDefault(int position) {
  using namespace ::playlist;
  switch (position) {
    case kColumnIndex:
    case kColumnTitle:
    case kColumnArtist:
    case kColumnAlbum:
    case kColumnLength:
    case kColumnBitrate:
    case kColumnSampleRate:
    case kColumnFileSize:
      return true;
    // Positions outside the table land here too, so the -1 of a failed lookup counts as not shown.
    default:
      return false;
  }
}

}  // namespace ui::playlist
