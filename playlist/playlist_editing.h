#pragma once
// The editing operations of the playlist over its rows: selection, sorting by
// a column with a direction that flips at every sort, reversing, shuffling,
// removing and moving rows. Each operation that removes or reorders rows ends
// with every row's item parameter equal to its index and the "#" cells
// reading 1 to n. The panel calls these on the UI thread and redraws after.
#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "playlist/playlist_rows.h"

namespace playlist {

// Columns whose sort compares the leading integers of their texts.
bool IsNumericColumn(int position);

// The sort column of the most recent sort and every column's next direction
// (+1 ascending, -1 descending). Lives as long as the panel's window.
struct PlaylistSortState {
  int sortColumn = kColumnIndex;
  std::array<int, kPlaylistColumnCount> directions = MakeAscending();

  static std::array<int, kPlaylistColumnCount> MakeAscending() {
    std::array<int, kPlaylistColumnCount> all{};
    all.fill(1);
    return all;
  }
};

// The decimal integer at the start of the text (leading white space and one
// sign allowed, digits up to the first non-digit; 0 when there is none),
// held at the ends of the 64-bit range instead of overflowing.
int64_t LeadingInteger(std::string_view text);
// Three-way comparison of two cells: their leading integers for a numeric
// column, else their bytes with only A to Z folded to a to z (a text that
// ends first is smaller). -1, 0 or 1.
int ComparePlaylistCells(std::string_view a, std::string_view b, bool numeric);

void SelectAll(PlaylistRows& rows);
// No row selected, none focused.
void SelectNone(PlaylistRows& rows);
// Every row's selected state flipped; the focus stays.
void InvertSelection(PlaylistRows& rows);

// A stable sort by the column in its direction, which is then negated; "#"
// always sorts descending, so sorting by it reverses the rows.
void SortByColumn(PlaylistRows& rows, PlaylistSortState& state, int column);
void Reverse(PlaylistRows& rows, PlaylistSortState& state);

// The seed of a shuffle: a hash of the calendar time in seconds (8 bytes,
// least significant first) plus the seed counter, XOR a hash of the
// milliseconds since the process started (4 bytes).
uint32_t MakeShuffleSeed(int64_t secondsSince1970, uint32_t millisecondsSinceStart, uint32_t counter);
// MakeShuffleSeed from the clocks and the process-wide seed counter, which it
// then advances, so two shuffles within one millisecond still differ.
uint32_t NextShuffleSeed();
// The drawn order of a shuffle of n rows: a pool 0..n-1, from which each
// draw takes the entry at a generator value masked to the pool's size and
// redrawn while it lies past the pool's end.
std::vector<int> DrawShuffle(int n, std::mt19937& generator);
// Shuffles the rows with a generator seeded with seed: row i gets drawn[i] + 1
// as its "#" and the rows are sorted by "#" descending.
void Randomize(PlaylistRows& rows, PlaylistSortState& state, uint32_t seed);

void RemoveSelected(PlaylistRows& rows);
// Deletes the rows that are not selected.
void CropSelected(PlaylistRows& rows);
void Clear(PlaylistRows& rows);
// Whether this process may read a file, from its mode: the effective user
// and groups are asked once, not once per file.
class ReadAccess {
 public:
  ReadAccess();
  bool MayRead(const struct stat& info) const;

 private:
  uid_t userId_;
  gid_t groupId_;
  std::vector<gid_t> groups_;
};
// True when the path names a regular file (links followed) that this process
// may read, by one stat: a FIFO or a device never hangs it.
bool FileIsPresent(const std::string& path, const ReadAccess& access);
bool FileIsPresent(const std::string& path);
// One flag per row, set where its File path is not present; each distinct
// path is asked once. Empty when stop() said so part-way.
std::vector<char> MissingFileRows(const PlaylistRows& rows, const std::function<bool()>& stop = nullptr);
// Deletes the rows whose flag is set, then renumbers.
void RemoveRowsMarked(PlaylistRows& rows, const std::vector<char>& marked);
// Deletes every row whose File path is not present.
void RemoveMissingFiles(PlaylistRows& rows);
// Deletes every row whose File path equals, byte for byte, that of a row
// above it.
void RemoveDuplicateEntries(PlaylistRows& rows);

// Moves the selected rows, in their order, into one block beside the row at
// target: right after it when the first selected row stands above it, right
// before it otherwise (a target past the end appends). Exactly the moved rows
// end selected, the focus on the top of the block. Returns the number moved.
int MoveSelectedTo(PlaylistRows& rows, int target);
// Returns the row to scroll into view, or -1 when nothing moved (no
// selection, or the selection already at the top / bottom).
int MoveSelectedUp(PlaylistRows& rows);
int MoveSelectedDown(PlaylistRows& rows);

void Renumber(PlaylistRows& rows);

}  // namespace playlist
