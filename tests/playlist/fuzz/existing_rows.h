#pragma once
// Rows that are in the playlist before a fuzzed text is read into it, and the
// check that the text left them alone: whatever the input, the old rows keep
// their order and cells, the new ones sit together, and every row ends
// numbered by its position.
#include <string>

#include "fuzz/fuzz_support.h"
#include "playlist/playlist_rows.h"

namespace playlistfuzz {

constexpr int kExistingRows = 3;

inline void FillExistingRows(playlist::PlaylistRows& rows) {
  for (int i = 0; i < kExistingRows; ++i) {
    rows.InsertRow(i, "OLD", i);
    rows.SetCell(i, playlist::kColumnFilePath, "/old" + std::to_string(i));
  }
  rows.RenumberIndexColumn();
}

// The rows after `inserted` new rows went in before the old row oldFirst.
inline void CheckRows(const playlist::PlaylistRows& rows, int oldFirst, int inserted) {
  FUZZ_CHECK(rows.RowCount() == kExistingRows + inserted);
  for (int i = 0; i < rows.RowCount(); ++i) {
    FUZZ_CHECK(rows.ItemParam(i) == i);
    FUZZ_CHECK(rows.Cell(i, playlist::kColumnIndex) == std::to_string(i + 1));
  }
  for (int old = 0; old < kExistingRows; ++old) {
    const int at = old < oldFirst ? old : old + inserted;
    FUZZ_CHECK(rows.Cell(at, playlist::kColumnType) == "OLD");
    FUZZ_CHECK(rows.Cell(at, playlist::kColumnFilePath) == "/old" + std::to_string(old));
  }
}

}  // namespace playlistfuzz
