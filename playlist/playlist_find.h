#pragma once
// Finding rows by their Title while the user types: the rows whose title
// contains the text (ASCII letters in either case) are selected, and the
// focus steps through them with wrap-around. The matches and the selection
// saved when the find window opened are row indexes; rows that no longer
// exist when they are used are skipped.
#include <string>
#include <string_view>
#include <vector>

#include "playlist/playlist_rows.h"

namespace playlist {

// True when text occurs in haystack, ASCII letters matching in either case
// and every other byte exactly. An empty text occurs nowhere.
bool ContainsIgnoringAsciiCase(std::string_view haystack, std::string_view text);

struct FindMatches {
  std::vector<int> rows;  // top to bottom
  int current = 0;        // index into rows
};

// Selects exactly the matching rows (the focus left alone, then moved to the
// first match when there is one) and returns how many there are.
int FindFirst(PlaylistRows& rows, FindMatches& matches, std::string_view text);
// The next or previous match, wrapping around, gets the focus; returns its
// row, or -1 with no matches.
int FindNext(PlaylistRows& rows, FindMatches& matches);
int FindPrevious(PlaylistRows& rows, FindMatches& matches);

struct SavedSelection {
  std::vector<int> rows;  // selected rows, top to bottom
  int focused = -1;
};

SavedSelection GetSelection(const PlaylistRows& rows);
// Selects the saved rows that still exist and focuses the saved focus when it
// still exists; everything else ends unselected.
void RestoreSelection(PlaylistRows& rows, const SavedSelection& saved);

// "Find" for an empty text, "Find | Zero" without matches, else
// "Find | #row current:count" (row and current 1-based).
std::string FindWindowTitle(const FindMatches& matches, size_t textLength);

}  // namespace playlist
