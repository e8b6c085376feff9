#pragma once
// The text of the internal track clipboard: the selected rows in the playlist
// format, held in memory with each line ended by a NUL byte. The Player keeps
// the text (its TrackClipboard, under the GlobalStateLock); these functions
// build it from the rows and read it back into them. UI thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "playlist/playlist_rows.h"
#include "pluginhost/heap_buf.h"

namespace playlist {

// The selected rows, in ascending order, each numbered with its row index;
// null when no row is selected. A text that could not grow comes back with 0
// bytes; maxBytes bounds the text (the size is a 32-bit count).
std::unique_ptr<HeapBuf> BuildClipboardText(const PlaylistRows& rows, int32_t maxBytes = INT32_MAX);

// True when the text holds every selected row: built, and not emptied by a
// failed growth.
bool ClipboardTextIsWhole(const HeapBuf* text);

// Builds the clipboard text and, only when it came out whole, deletes the
// selected rows, so that a cut never loses rows the clipboard does not hold.
// The rows are renumbered in every case. Returns the text (null when nothing
// was selected) for the caller to hand to the Player.
std::unique_ptr<HeapBuf> CutSelectedRows(PlaylistRows& rows, int32_t maxBytes = INT32_MAX);

// Inserts the text's rows before the first row that is both focused and
// selected, leaves exactly the pasted rows selected with the focus on the last
// of them, and renumbers every row. Returns the number of rows pasted, or -1
// (nothing done) when no row is focused and selected. The text is unchanged,
// so it can be pasted again.
int PasteClipboardText(PlaylistRows& rows, const HeapBuf& text);

enum class ClipboardAction { kCopied, kCut, kPasted };
// The status text shown after an action: "| Copied %d bytes", "| Cut %d bytes"
// or "| Pasted %d bytes" with the text's size, one NUL per line included.
std::string ClipboardStatusText(ClipboardAction action, const HeapBuf* text);

}  // namespace playlist
