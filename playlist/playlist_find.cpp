/*
 * Searches the titles and keeps the hits as row indexes in a FindMatches that the caller owns.
 * FindFirst fills it, FindNext and FindPrevious move its current position, and the window title is
 * built from the same data. Saving and restoring a selection is independent of the matches.
 */
#include "playlist/playlist_find.h"

#include <cstdio>

#include "playlist/ascii_text.h"
#include "playlist/playlist_editing.h"

namespace playlist {
namespace {

// Needs current to be a valid index into a non-empty list; the callers bring it into range first.
int FocusMatch(PlaylistRows& rows, const FindMatches& matches) {
  if (matches.rows.empty()) return -1;
  const int row = matches.rows[static_cast<size_t>(matches.current)];
  rows.SetState(row, kRowFocused, kRowFocused);  // ignored for a row that is gone
  return row;
}

}  // namespace

bool ContainsIgnoringAsciiCase(std::string_view haystack, std::string_view text) {
  if (text.empty() || text.size() > haystack.size()) return false;
  // Tries each start from the left: "LO" in "Hello" fails at starts 0 to 2 and matches at 3, the
  // last start that leaves room for two bytes.
  for (size_t start = 0; start + text.size() <= haystack.size(); ++start) {
    size_t i = 0;
    while (i < text.size() && LowerAscii(haystack[start + i]) == LowerAscii(text[i])) ++i;
    if (i == text.size()) return true;
  }
  return false;
}

int FindFirst(PlaylistRows& rows, FindMatches& matches, std::string_view text) {
  matches.rows.clear();
  matches.current = 0;
  SelectNone(rows);
  for (int row = 0; row < rows.RowCount(); ++row) {
    // An empty text matches no title, so clearing the search box ends with no row selected.
    if (!ContainsIgnoringAsciiCase(rows.Cell(row, kColumnTitle), text)) continue;
    rows.SetState(row, kRowSelected, kRowSelected);
    matches.rows.push_back(row);
  }
  FocusMatch(rows, matches);
  return static_cast<int>(matches.rows.size());
}

int FindNext(PlaylistRows& rows, FindMatches& matches) {
  if (matches.rows.empty()) return -1;
  const int count = static_cast<int>(matches.rows.size());
  // With three matches, current goes 0, 1, 2 and back to 0; a value out of range also restarts at
  // 0.
  matches.current = matches.current + 1 >= count || matches.current < 0 ? 0 : matches.current + 1;
  return FocusMatch(rows, matches);
}

int FindPrevious(PlaylistRows& rows, FindMatches& matches) {
  if (matches.rows.empty()) return -1;
  const int count = static_cast<int>(matches.rows.size());
  // With three matches, 0 wraps to 2, and a current beyond the list also lands on the last match.
  matches.current = matches.current - 1 < 0 || matches.current > count ? count - 1 : matches.current - 1;
  return FocusMatch(rows, matches);
}

SavedSelection GetSelection(const PlaylistRows& rows) {
  SavedSelection saved;
  saved.rows = rows.RowsWithState(kRowSelected);
  saved.focused = rows.FocusedRow();
  return saved;
}

void RestoreSelection(PlaylistRows& rows, const SavedSelection& saved) {
  SelectNone(rows);
  for (int row : saved.rows)
    if (row >= 0 && row < rows.RowCount()) rows.SetState(row, kRowSelected, kRowSelected);
  // Restored separately because the focused row need not be among the selected ones.
  if (saved.focused >= 0 && saved.focused < rows.RowCount())
    rows.SetState(saved.focused, kRowFocused, kRowFocused);
}

std::string FindWindowTitle(const FindMatches& matches, size_t textLength) {
  if (textLength == 0) return "Find";
  if (matches.rows.empty()) return "Find | Zero";
  const int count = static_cast<int>(matches.rows.size());
  // An out-of-range current is shown as the first match. For rows {4, 9} and current 1 the title
  // reads "Find | #10 2:2".
  const int current = matches.current >= 0 && matches.current < count ? matches.current : 0;
  char title[64];
  std::snprintf(title, sizeof title, "Find | #%d %d:%d", matches.rows[static_cast<size_t>(current)] + 1,
                current + 1, count);
  return title;
}

}  // namespace playlist
