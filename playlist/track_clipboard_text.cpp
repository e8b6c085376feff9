/*
 * Carries selected rows out to playlist text in a heap buffer and back into the list. Copy and cut
 * both build the text through BuildClipboardText, and paste reads it through ReadPlaylistText,
 * then moves the selection to the new rows.
 */
#include "playlist/track_clipboard_text.h"

#include "playlist/memory_text_line_context.h"
#include "playlist/playlist_text.h"

namespace playlist {

std::unique_ptr<HeapBuf> BuildClipboardText(const PlaylistRows& rows, int32_t maxBytes) {
  if (rows.FindNextRow(-1, kRowSelected) < 0) return nullptr;
  auto text = std::make_unique<HeapBuf>(4096);
  MemoryTextLineContext context(text.get(), maxBytes);
  WritePlaylistText(context, rows, RowsToWrite::kSelected);
  return text;
}

bool ClipboardTextIsWhole(const HeapBuf* text) { return text && text->GetSize() > 0; }

std::unique_ptr<HeapBuf> CutSelectedRows(PlaylistRows& rows, int32_t maxBytes) {
  auto text = BuildClipboardText(rows, maxBytes);
  // Rows are deleted only once the text holds something, since it becomes their only copy.
  if (ClipboardTextIsWhole(text.get())) rows.DeleteRowsWithState(kRowSelected);
  rows.RenumberRowParams();
  rows.RenumberIndexColumn();
  return text;
}

int PasteClipboardText(PlaylistRows& rows, const HeapBuf& text) {
  // Pasting needs a row to insert at. Without one, as in an empty list, -1 is returned, distinct
  // from 0 for a text that added no rows.
  const int target = rows.FindNextRow(-1, kRowSelected | kRowFocused);
  if (target < 0) return -1;
  MemoryTextLineContext context(text);
  const PlaylistReadResult result = ReadPlaylistText(context, rows, target, HeaderRule::kChecked);
  // Cleared only after the target was found from these states. Three rows pasted at 2 then mark
  // rows 2 to 4.
  rows.SetStateOfAll(kRowSelected | kRowFocused, 0);
  for (int row = target; row < target + result.rowsInserted; ++row)
    rows.SetState(row, kRowSelected | kRowFocused, kRowSelected | kRowFocused);
  return result.rowsInserted;
}

std::string ClipboardStatusText(ClipboardAction action, const HeapBuf* text) {
  const char* verb = action == ClipboardAction::kCopied ? "Copied"
                     : action == ClipboardAction::kCut  ? "Cut"
                                                        : "Pasted";
  return std::string("| ") + verb + " " + std::to_string(text ? text->GetSize() : 0) + " bytes";
}

}  // namespace playlist
