// The editing operations over the rows: sorting, shuffling, removing and
// moving, with the renumbering every one of them ends with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

#include "playlist/playlist_editing.h"
#include "playlist_test_support.h"
#include "support/temp_dir.h"

namespace {

using namespace ::playlist;
using pltest::MakeRows;
using pltest::Numbered;
using pltest::SelectedTitles;
using pltest::Titles;
using Names = std::vector<std::string>;

// Adds the selected state to rows whose title is listed and clears nothing, so repeated calls add
// up. A title that occurs twice selects both rows, and an unknown title selects none.
void Select(PlaylistRows& rows, const Names& titles) {
  for (int row = 0; row < rows.RowCount(); ++row)
    for (const std::string& title : titles)
      if (rows.Cell(row, kColumnTitle) == title) rows.SetState(row, kRowSelected, kRowSelected);
}

// A negative focused row means that no row has the focus. It reads as an empty string here, which
// is what the move cases expect when nothing moves.
std::string FocusedTitle(const PlaylistRows& rows) {
  return rows.FocusedRow() < 0 ? "" : std::string(rows.Cell(rows.FocusedRow(), kColumnTitle));
}

TEST(PlaylistMoves, SelectedRowsBecomeOneBlockBesideTheTarget) {
  // A target of zero or more is a row index in the order before the move. If it lies below the
  // first selected row, the block lands after it: B and C to 4 pass E and give A D E B C F.
  // Otherwise the block starts at the target, and 99 ends up at the bottom. Up and down step past
  // one neighbour and gather the block there; they do nothing when the first selected row is at
  // the top or the last one at the bottom.
  struct Case {
    Names selected;
    int target;  // -1: up, -2: down
    Names result;
    std::string focus;  // "" when nothing moves
  } cases[] = {
      {{"B", "C"}, 4, {"A", "D", "E", "B", "C", "F"}, "B"},
      {{"B", "C"}, 0, {"B", "C", "A", "D", "E", "F"}, "B"},
      {{"C", "E", "F"}, 2, {"A", "B", "C", "E", "F", "D"}, "C"},
      {{"C", "E", "F"}, 3, {"A", "B", "D", "C", "E", "F"}, "C"},
      {{"B", "C"}, 1, {"A", "B", "C", "D", "E", "F"}, "B"},
      {{"A"}, 99, {"B", "C", "D", "E", "F", "A"}, "A"},
      {{"B", "D"}, -1, {"B", "D", "A", "C", "E", "F"}, "B"},
      {{"C", "E"}, -2, {"A", "B", "D", "F", "C", "E"}, "C"},
      {{"A", "C"}, -1, {"A", "B", "C", "D", "E", "F"}, ""},
      {{"C", "F"}, -2, {"A", "B", "C", "D", "E", "F"}, ""},
      {{}, 3, {"A", "B", "C", "D", "E", "F"}, ""},
  };
  for (const Case& c : cases) {
    PlaylistRows rows = MakeRows({"A", "B", "C", "D", "E", "F"});
    Select(rows, c.selected);
    // Only the up and down commands overwrite this, so it is checked for negative targets alone.
    int scrolled = 0;
    if (c.target == -1)
      scrolled = MoveSelectedUp(rows);
    else if (c.target == -2)
      scrolled = MoveSelectedDown(rows);
    else
      MoveSelectedTo(rows, c.target);
    SCOPED_TRACE(::testing::PrintToString(c.selected) + " to " + std::to_string(c.target));
    EXPECT_EQ(Titles(rows), c.result);
    EXPECT_TRUE(Numbered(rows));
    // An empty focus marks the cases where the command has nothing to do. B and C to row 1 is not
    // one of them: the order stays the same, yet the focus still goes to B.
    if (c.focus.empty()) {
      EXPECT_EQ(SelectedTitles(rows), c.selected);
      if (c.target < 0) {
        EXPECT_EQ(scrolled, -1);
      }
      continue;
    }
    // The cases list their titles in row order and the block keeps that order, so one list serves
    // before and after the move.
    EXPECT_EQ(SelectedTitles(rows), c.selected);
    EXPECT_EQ(FocusedTitle(rows), c.focus);
  }
}

TEST(PlaylistMoves, EveryCellMovesWithItsRow) {
  // Each comment is built from its row's title, so a move that left a cell behind would show as a
  // mismatched pair.
  PlaylistRows rows = MakeRows({"A", "B", "C"});
  for (int row = 0; row < 3; ++row)
    rows.SetCell(row, kColumnComment, "comment of " + std::string(rows.Cell(row, kColumnTitle)));
  Select(rows, {"A"});
  // Row 2 lies below A at row 0, so A lands after C.
  MoveSelectedTo(rows, 2);
  ASSERT_EQ(Titles(rows), (Names{"B", "C", "A"}));
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(rows.Cell(row, kColumnComment), "comment of " + std::string(rows.Cell(row, kColumnTitle)));
}

TEST(PlaylistSorting, DirectionsAlternatePerColumnAndHashAlwaysReverses) {
  // The mixed case matters: by plain bytes the capital C would come before a and b.
  PlaylistRows rows = MakeRows({"b", "C", "a"});
  rows.SetCell(0, kColumnArtist, "y");
  rows.SetCell(1, kColumnArtist, "z");
  rows.SetCell(2, kColumnArtist, "x");
  PlaylistSortState state;
  SortByColumn(rows, state, kColumnTitle);
  EXPECT_EQ(Titles(rows), (Names{"a", "b", "C"}));
  SortByColumn(rows, state, kColumnTitle);
  EXPECT_EQ(Titles(rows), (Names{"C", "b", "a"}));
  SortByColumn(rows, state, kColumnArtist);  // a column of its own starts ascending
  EXPECT_EQ(Titles(rows), (Names{"a", "b", "C"}));
  SortByColumn(rows, state, kColumnTitle);
  EXPECT_EQ(Titles(rows), (Names{"a", "b", "C"}));
  // Reversing goes by the row numbers, which were renewed after the last sort, so it turns over
  // whatever order is shown.
  Reverse(rows, state);
  EXPECT_EQ(Titles(rows), (Names{"C", "b", "a"}));
  // The rows C, b, a are numbered 1, 2, 3 at this point. Sorting the numbers in descending order
  // gives a, b, C, although this is the first direct sort by that column.
  SortByColumn(rows, state, kColumnIndex);
  EXPECT_EQ(Titles(rows), (Names{"a", "b", "C"}));
  EXPECT_EQ(state.sortColumn, kColumnIndex);
  EXPECT_TRUE(Numbered(rows));
}

TEST(PlaylistSorting, NumericColumnsCompareLeadingIntegersAndTiesKeepTheirOrder) {
  // Length: whole minutes; Track: empty is 0; numbers past 64 bits are held
  // at the range's ends, so the order stays consistent.
  PlaylistRows rows = MakeRows({"a", "b", "c", "d", "e", "f", "g"});
  // Only the part before the colon counts, so the keys are 10, 3, 9, 3, 0, the largest and the
  // smallest 64-bit value. Rows b and d tie at 3 although their seconds differ.
  const char* lengths[] = {
      "10:00", "3:59", "9:59", "3:01", "", "99999999999999999999999", "-99999999999999999999"};
  for (int row = 0; row < 7; ++row) rows.SetCell(row, kColumnLength, lengths[row]);
  PlaylistSortState state;
  SortByColumn(rows, state, kColumnLength);
  EXPECT_EQ(Titles(rows), (Names{"g", "e", "b", "d", "c", "a", "f"}));
  // Descending is not the ascending list read backwards: b still stands before d, because equal
  // keys keep the order they had.
  SortByColumn(rows, state, kColumnLength);
  EXPECT_EQ(Titles(rows), (Names{"f", "a", "c", "b", "d", "e", "g"}));

  // Leading blanks and one sign are accepted, and reading stops at the first character that is no
  // digit. Without a digit in that place, as in x1 or after a second sign, the result is 0.
  EXPECT_EQ(LeadingInteger("  -12abc"), -12);
  EXPECT_EQ(LeadingInteger("+7"), 7);
  EXPECT_EQ(LeadingInteger("4.56 MB"), 4);
  EXPECT_EQ(LeadingInteger("x1"), 0);
  EXPECT_EQ(LeadingInteger("--1"), 0);
  // Each end of the range is tested with the last value that fits and the first that does not;
  // both must give the same limit.
  EXPECT_EQ(LeadingInteger("9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(LeadingInteger("9223372036854775808"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(LeadingInteger("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(LeadingInteger("-9223372036854775809"), std::numeric_limits<int64_t>::min());
}

TEST(PlaylistSorting, TextsFoldOnlyAsciiLetters) {
  EXPECT_EQ(ComparePlaylistCells("apple", "Apple", false), 0);
  // The underscore is 0x5F, between the capital and the small letters. It sorts before a only if
  // letters are folded to lower case; folded to upper case, A at 0x41 would come first.
  EXPECT_LT(ComparePlaylistCells("_x", "a", false), 0);
  EXPECT_LT(ComparePlaylistCells("ab", "abc", false), 0);
  EXPECT_GT(ComparePlaylistCells("\xC3\xA9", "z", false), 0);  // bytes above 0x7F compare as they are
  // These are the capital and small forms of one accented letter in UTF-8. Their second bytes
  // differ and must stay different.
  EXPECT_NE(ComparePlaylistCells("\xC3\x89", "\xC3\xA9", false), 0);
}

TEST(PlaylistShuffle, SeedAndDrawsFollowTheGenerator) {
  // The seed: h = h x 257 + byte over the 8 bytes of the time (least
  // significant first), plus the counter, XOR the same over the 4 bytes of
  // the clock. Time 1 gives 257^7, time 256 gives 257^6 (mod 2^32).
  EXPECT_EQ(MakeShuffleSeed(0, 0, 0), 0u);
  EXPECT_EQ(MakeShuffleSeed(1, 0, 0), 588580609u);
  EXPECT_EQ(MakeShuffleSeed(256, 0, 0), 336528897u);
  // The clock has four bytes, so a 1 in the first is multiplied three more times: 257^3 is
  // 16974593.
  EXPECT_EQ(MakeShuffleSeed(0, 1, 0), 16974593u);
  EXPECT_EQ(MakeShuffleSeed(1700000000, 123456, 5), 4167523469u);
  EXPECT_NE(NextShuffleSeed(), NextShuffleSeed());  // the counter moves

  // mt19937(5489) draws 3499211612, 581869302, 3890346734, 3586334585: with
  // four rows the pool gives 0, 3, 1, 2, so "#" reads 1, 4, 2, 3 and the
  // rows sorted by "#" descending are B, D, C, A.
  std::mt19937 generator(5489u);
  // The last index is 3, then 2, 1 and 0, with masks 3, 3, 1 and 0. The four draws masked give
  // indexes 0, 2, 0 and 0, which take 0 from the pool, then 3, 1 and 2. None exceeds its last
  // index, so none is redrawn.
  EXPECT_EQ(DrawShuffle(4, generator), (std::vector<int>{0, 3, 1, 2}));
  PlaylistRows rows = MakeRows({"A", "B", "C", "D"});
  PlaylistSortState state;
  Randomize(rows, state, 5489u);
  EXPECT_EQ(Titles(rows), (Names{"B", "D", "C", "A"}));
  EXPECT_TRUE(Numbered(rows));

  // One row draws exactly one number.
  std::mt19937 single(5489u);
  EXPECT_EQ(DrawShuffle(1, single), (std::vector<int>{0}));
  // A second generator moved on by one step must now agree with the first. That shows that the
  // last row costs a number even though its index can only be 0.
  std::mt19937 reference(5489u);
  reference();
  EXPECT_EQ(single(), reference());
}

// The pool as an array that each draw erases from: the draws as they are
// defined, against which the shuffle's own pool is held.
std::vector<int> DrawShuffleByErasing(int n, std::mt19937& generator) {
  std::vector<int> pool(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) pool[static_cast<size_t>(i)] = i;
  std::vector<int> drawn;
  while (!pool.empty()) {
    const auto last = static_cast<uint32_t>(pool.size() - 1);
    uint32_t mask = last;
    // Copies the highest set bit into all lower ones, giving the smallest mask of ones that covers
    // the last index: 999 becomes 1023, and 0 stays 0.
    for (int shift = 1; shift < 32; shift *= 2) mask |= mask >> shift;
    uint32_t value;
    // Values beyond the last index are drawn again rather than wrapped round, which would favour
    // the low indexes. With three entries left the mask is 3, and a 3 is rejected.
    do {
      value = static_cast<uint32_t>(generator()) & mask;
    } while (value > last);
    drawn.push_back(pool[value]);
    // Erasing closes the gap and keeps the order of the rest, so a later index counts only the
    // entries still undrawn.
    pool.erase(pool.begin() + value);
  }
  return drawn;
}

TEST(PlaylistShuffle, DrawsTheSameOrderAsErasingFromThePool) {
  // An empty list draws nothing. 1025 starts with last index 1024 and mask 2047, where nearly half
  // of the values are rejected.
  for (const int n : {0, 1, 2, 3, 1000, 1025}) {
    for (const uint32_t seed : {1u, 5489u, 4167523469u}) {
      SCOPED_TRACE(std::to_string(n) + " rows, seed " + std::to_string(seed));
      std::mt19937 reference(seed), generator(seed);
      EXPECT_EQ(DrawShuffle(n, generator), DrawShuffleByErasing(n, reference));
      // Equal next numbers show that both sides used up the same count, rejected draws included.
      EXPECT_EQ(generator(), reference()) << "as many numbers drawn";
    }
  }
}

TEST(PlaylistRemoving, DuplicatesCropAndSelected) {
  PlaylistRows rows = MakeRows({"P", "Q", "P", "P", "Q", "p"});
  RemoveDuplicateEntries(rows);
  EXPECT_EQ(Titles(rows), (Names{"P", "Q", "p"}));  // letter case counts
  EXPECT_TRUE(Numbered(rows));

  PlaylistRows crop = MakeRows({"A", "B", "C"});
  Select(crop, {"B"});
  crop.SetState(1, kRowFocused, kRowFocused);
  CropSelected(crop);
  EXPECT_EQ(Titles(crop), (Names{"B"}));
  EXPECT_EQ(SelectedTitles(crop), (Names{"B"}));
  EXPECT_EQ(FocusedTitle(crop), "B");
  // Cropping keeps only what is selected, so with no selection it empties the list. Removing with
  // no selection, below, leaves the list alone.
  SelectNone(crop);
  CropSelected(crop);
  EXPECT_EQ(crop.RowCount(), 0);

  PlaylistRows remove = MakeRows({"A", "B", "C"});
  RemoveSelected(remove);
  EXPECT_EQ(remove.RowCount(), 3);
  Select(remove, {"A", "C"});
  RemoveSelected(remove);
  EXPECT_EQ(Titles(remove), (Names{"B"}));
  EXPECT_TRUE(Numbered(remove));
}

TEST(PlaylistRemoving, MissingFilesAreThoseThatAreNoOpenableRegularFile) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("here.flac"), "x"));
  ASSERT_EQ(::symlink(dir.File("here.flac").c_str(), dir.File("link.flac").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.File("pipe.flac").c_str(), 0644), 0);  // opening it must not wait for a writer
  ASSERT_EQ(::mkdir(dir.File("folder.flac").c_str(), 0755), 0);
  PlaylistRows rows =
      MakeRows({"here", "gone", "link", "pipe", "folder", "empty", "gone again", "here again"});
  rows.SetCell(0, kColumnFilePath, dir.File("here.flac"));
  rows.SetCell(1, kColumnFilePath, dir.File("gone.flac"));
  rows.SetCell(2, kColumnFilePath, dir.File("link.flac"));
  rows.SetCell(3, kColumnFilePath, dir.File("pipe.flac"));
  rows.SetCell(4, kColumnFilePath, dir.File("folder.flac"));
  rows.SetCell(5, kColumnFilePath, "");
  rows.SetCell(6, kColumnFilePath, dir.File("gone.flac"));  // a path asked once counts for every row
  rows.SetCell(7, kColumnFilePath, dir.File("here.flac"));
  // The link is followed to its regular file and stays. The pipe and the folder exist but are no
  // regular files, and the empty path names nothing, so those rows go too.
  RemoveMissingFiles(rows);
  EXPECT_EQ(Titles(rows), (Names{"here", "link", "here again"}));
  EXPECT_TRUE(Numbered(rows));
}

TEST(PlaylistSelection, InvertFlipsEveryRowAndKeepsTheFocus) {
  PlaylistRows rows = MakeRows({"A", "B", "C"});
  Select(rows, {"B"});
  // The focus is put on a row that is not selected, to show that inverting changes the selected
  // state and leaves the focus where it is.
  rows.SetState(2, kRowFocused, kRowFocused);
  InvertSelection(rows);
  EXPECT_EQ(SelectedTitles(rows), (Names{"A", "C"}));
  EXPECT_EQ(FocusedTitle(rows), "C");
  SelectAll(rows);
  EXPECT_EQ(SelectedTitles(rows).size(), 3u);
  SelectNone(rows);
  EXPECT_TRUE(SelectedTitles(rows).empty());
  // Selecting none clears the focus along with the selection.
  EXPECT_EQ(rows.FocusedRow(), -1);
}

}  // namespace
