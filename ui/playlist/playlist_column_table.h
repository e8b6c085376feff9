#pragma once
// The playlist's 18 columns as the panel shows them: the header menu item
// that shows or hides each, its title, default width, alignment and sort menu
// item. A column's position is its cell in every row and never changes; the
// header may show the columns in another order.
#include <array>

#include "playlist/playlist_columns.h"

namespace ui::playlist {

struct PlaylistColumn {
  int menuId;  // the column's identity and its header menu item
  const char* title;
  int width;  // default width in pixels
  bool alignRight;
  int sortItemId;  // its item in the sort menu
};

using PlaylistColumnTable = std::array<PlaylistColumn, ::playlist::kPlaylistColumnCount>;
const PlaylistColumnTable& Columns();

// The position of the column with that header menu id or sort item, or -1.
int ColumnOfMenuId(int menuId);
int ColumnOfSortItem(int sortItemId);

// Menu ids.
constexpr int kMenuIdColumnFirst = 40149;
constexpr int kMenuIdColumnLast = 40166;
constexpr int kMenuIdShowHideTitle = 40148;
constexpr int kMenuIdDefaultColumns = 40370;
constexpr int kMenuIdSortTitle = 40167;
constexpr int kMenuIdLoadDeckA = 40372;
constexpr int kMenuIdLoadDeckB = 40373;
constexpr int kMenuIdOpenFileLocation = 40363;
constexpr int kMenuIdRemove = 40327;
constexpr int kMenuIdCrop = 40328;
constexpr int kMenuIdCut = 40360;
constexpr int kMenuIdCopy = 40361;
constexpr int kMenuIdPaste = 40362;
constexpr int kMenuIdPreviewArtwork = 40371;
constexpr int kMenuIdProperties = 40368;
// The main window's cut, copy and paste commands, which the row menu's items
// are sent on as.
constexpr int kMainCommandCut = 40357;
constexpr int kMainCommandCopy = 40358;
constexpr int kMainCommandPaste = 40359;

// The header menu's columns in their menu order (positions).
const std::array<int, ::playlist::kPlaylistColumnCount>& HeaderMenuOrder();
// The sort menu's columns in their menu order: "Type" and "#", then the rest
// as in the header menu.
const std::array<int, ::playlist::kPlaylistColumnCount>& SortMenuOrder();

// Whether the default column set shows the column.
bool ShownByDefault(int position);

}  // namespace ui::playlist
