// libFuzzer target for the track clipboard text: the input is pasted between
// existing rows; the pasted rows are then copied and pasted again, so the
// writer of the clipboard text meets every cell the reader can produce and
// must give each one back as it was.
#include <cstdint>
#include <cstring>
#include <memory>

#include "existing_rows.h"
#include "playlist/track_clipboard_text.h"

namespace {

using namespace playlist;

int SelectedCount(const PlaylistRows& rows) {
  return static_cast<int>(rows.RowsWithState(kRowSelected).size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlaylistRows rows;
  playlistfuzz::FillExistingRows(rows);
  rows.SetState(1, kRowSelected | kRowFocused, kRowSelected | kRowFocused);
  HeapBuf text;
  if (size > 0) std::memcpy(text.Resize(static_cast<int32_t>(size)), data, size);
  const int pasted = PasteClipboardText(rows, text);
  FUZZ_CHECK(pasted >= 0);
  playlistfuzz::CheckRows(rows, 1, pasted);
  FUZZ_CHECK(SelectedCount(rows) == pasted);
  if (pasted == 0) return 0;

  // The focus now lies on the last pasted row: the copy goes in before it.
  const std::unique_ptr<HeapBuf> copy = BuildClipboardText(rows);
  FUZZ_CHECK(copy && ClipboardTextIsWhole(copy.get()));
  const int again = PasteClipboardText(rows, *copy);
  FUZZ_CHECK(again >= 0);
  FUZZ_CHECK(rows.RowCount() == playlistfuzz::kExistingRows + pasted + again);
  for (int i = 0; i < rows.RowCount(); ++i) FUZZ_CHECK(rows.ItemParam(i) == i);

  // Every cell comes back byte for byte: the copies stand at pasted and on,
  // before the last pasted row, which moved behind them.
  FUZZ_CHECK(again == pasted);
  for (int k = 0; k < pasted; ++k) {
    const int original = k < pasted - 1 ? 1 + k : pasted + again;
    for (int cell = 0; cell < kPlaylistColumnCount; ++cell)
      if (cell != kColumnIndex) FUZZ_CHECK(rows.Cell(pasted + k, cell) == rows.Cell(original, cell));
  }
  return 0;
}
