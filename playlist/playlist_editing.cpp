/*
 * Sorts, shuffles, moves, selects and removes rows of a PlaylistRows in place, and finds the rows
 * whose files are missing. Operations that reorder build a list of old row numbers, hand it to
 * ApplyOrder and then call Renumber, so that row parameters and index cells match the new
 * positions. Randomize goes through the sort as well: it writes drawn numbers into the index
 * column and sorts by them. Finding missing files is separate from removing them, so the slow
 * check can be stopped before any row changes.
 */
#include "playlist/playlist_editing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "playlist/ascii_text.h"

namespace playlist {
namespace {

const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();
std::atomic<uint32_t> g_seedCounter{0};

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

uint32_t HashBytes(uint64_t value, int byteCount) {
  uint32_t hash = 0;
  // Takes the lowest byte first by shifting, so the result does not depend on the machine's byte
  // order; overflow wraps. For 0x0102 and two bytes: 2 * 257 + 1 = 515.
  for (int i = 0; i < byteCount; ++i) hash = hash * 257u + static_cast<uint32_t>((value >> (8 * i)) & 0xFF);
  return hash;
}

// The smallest 2^k - 1 that is not below value.
uint32_t MaskCovering(uint32_t value) {
  // Each step copies the highest set bit further down: 9 (1001) becomes 1101, then 1111, which is
  // 15. Zero stays 0.
  value |= value >> 1;
  value |= value >> 2;
  value |= value >> 4;
  value |= value >> 8;
  value |= value >> 16;
  return value;
}

// The indexes 0..n-1 still in a shuffle's pool, in order, as a Fenwick tree
// of ones: finding and taking the n-th remaining index costs log n, where
// taking it out of an array would move every index behind it.
class RemainingIndexes {
 public:
  // Builds the tree in linear time: each node is complete when reached and adds its sum to its
  // parent. For four indexes the nodes hold 1, 2, 1, 4.
  explicit RemainingIndexes(int count) : tree_(static_cast<size_t>(count) + 1, 0) {
    for (int i = 1; i <= count; ++i) {
      tree_[i] += 1;
      const int parent = i + (i & -i);
      if (parent <= count) tree_[parent] += tree_[i];
    }
    top_ = 1;
    while (top_ * 2 <= count) top_ *= 2;
  }
  // The nth (0-based) remaining index, taken out of the pool.
  int TakeNth(int nth) {
    // Needs nth below the number of indexes left. The descent skips every block holding fewer than
    // nth + 1 ones. With index 1 of 0..3 gone the nodes are 1, 1, 1, 3; for nth = 1, step 4 is
    // refused, step 2 is taken with rest 1, step 1 is refused, and index 2 comes out.
    int position = 0;
    int rest = nth + 1;
    for (int step = top_; step > 0; step /= 2) {
      const int next = position + step;
      if (next < static_cast<int>(tree_.size()) && tree_[next] < rest) {
        position = next;
        rest -= tree_[next];
      }
    }
    // Every node whose range covers the taken index loses one, so later searches pass over it.
    for (int i = position + 1; i < static_cast<int>(tree_.size()); i += i & -i) --tree_[i];
    return position;  // the tree counts from 1: position + 1 holds index position
  }

 private:
  std::vector<int> tree_;
  int top_ = 0;
};

bool IsSelected(const PlaylistRows& rows, int row) { return (rows.State(row) & kRowSelected) != 0; }

}  // namespace

bool IsNumericColumn(int position) {
  switch (position) {
    case kColumnIndex:
    case kColumnLength:
    case kColumnTrack:
    case kColumnYear:
    case kColumnBitrate:
    case kColumnChannels:
    case kColumnSampleRate:
    case kColumnFileSize:
      return true;
    default:
      return false;
  }
}

// Reads white space, one optional sign and digits, and ignores what follows: "12 kbps" gives 12,
// and text without leading digits gives 0. Values out of range stop at the nearest limit.
int64_t LeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t value = 0;  // accumulated toward the sign, so the minimum itself is reachable
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    if (negative) {
      if (value < (kMin + digit) / 10) return kMin;
      value = value * 10 - digit;
    } else {
      // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a
      // further digit 7 just reaches the maximum, while for 8 the bound drops to
      // 922337203685477579 and the maximum is returned.
      if (value > (kMax - digit) / 10) return kMax;
      value = value * 10 + digit;
    }
  }
  return value;
}

int ComparePlaylistCells(std::string_view a, std::string_view b, bool numeric) {
  if (numeric) {
    const int64_t x = LeadingInteger(a);
    const int64_t y = LeadingInteger(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
    const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void Renumber(PlaylistRows& rows) {
  rows.RenumberRowParams();
  rows.RenumberIndexColumn();
}

void SelectAll(PlaylistRows& rows) { rows.SetStateOfAll(kRowSelected, kRowSelected); }

// The focus is cleared as well, whereas SelectAll leaves it alone.
void SelectNone(PlaylistRows& rows) { rows.SetStateOfAll(kRowSelected | kRowFocused, 0); }

void InvertSelection(PlaylistRows& rows) {
  for (int row = 0; row < rows.RowCount(); ++row)
    rows.SetState(row, kRowSelected, IsSelected(rows, row) ? 0u : kRowSelected);
}

// Sorts in the direction stored for the column, ascending when positive, and flips it afterwards,
// so that sorting by the same column again reverses the order. A column out of range changes
// nothing.
void SortByColumn(PlaylistRows& rows, PlaylistSortState& state, int column) {
  if (column < 0 || column >= kPlaylistColumnCount) return;
  state.sortColumn = column;
  // The index column sorts descending every time, overriding the flip left by the last sort. On
  // rows numbered from 1 up this is a reversal, and repeating it brings the old order back.
  if (column == kColumnIndex) state.directions[column] = -1;
  const int direction = state.directions[column];
  const bool numeric = IsNumericColumn(column);

  // The keys are taken once, before anything moves, and compared three-way,
  // so the order is consistent whatever the texts hold.
  const int count = rows.RowCount();
  // order[i] is the old row that moves to position i.
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  if (numeric) {
    std::vector<int64_t> numbers;
    numbers.reserve(count);
    for (int row = 0; row < count; ++row) numbers.push_back(LeadingInteger(rows.Cell(row, column)));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      // Descending order swaps the operands instead of negating the result, so equal numbers still
      // compare as equal and stay in their order.
      return direction > 0 ? numbers[a] < numbers[b] : numbers[b] < numbers[a];
    });
  } else {
    // Every text folded once into one buffer: a comparison is then a plain
    // byte comparison (unsigned, the shorter text first at a common start),
    // which is what the folding comparison of two cells gives.
    std::vector<size_t> starts(static_cast<size_t>(count) + 1, 0);
    // Running totals: the text of a row lies from starts[row] up to starts[row + 1]. The buffer
    // gets its full size before views into it are taken, so they stay valid.
    for (int row = 0; row < count; ++row) starts[row + 1] = starts[row] + rows.Cell(row, column).size();
    std::string folded(starts[count], '\0');
    for (int row = 0; row < count; ++row) {
      const std::string_view text = rows.Cell(row, column);
      for (size_t i = 0; i < text.size(); ++i) folded[starts[row] + i] = LowerAscii(text[i]);
    }
    // Each key beside its row, so that a comparison reads one entry; the row
    // breaks ties, which keeps equal texts in their order as a stable sort.
    struct Keyed {
      std::string_view key;
      int row;
    };
    std::vector<Keyed> keyed(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row)
      keyed[row] = {std::string_view(folded).substr(starts[row], starts[row + 1] - starts[row]), row};
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
      const int c = a.key.compare(b.key);
      // compare() promises only a sign, so it is reduced to -1, 0 or 1 first. The direction does
      // not touch the tie-break by row.
      const int d = ((c > 0) - (c < 0)) * direction;
      return d != 0 ? d < 0 : a.row < b.row;
    });
    for (int i = 0; i < count; ++i) order[i] = keyed[i].row;
  }
  rows.ApplyOrder(order);
  state.directions[column] = -direction;
  Renumber(rows);
}

void Reverse(PlaylistRows& rows, PlaylistSortState& state) { SortByColumn(rows, state, kColumnIndex); }

uint32_t MakeShuffleSeed(int64_t secondsSince1970, uint32_t millisecondsSinceStart, uint32_t counter) {
  const uint32_t h1 = HashBytes(static_cast<uint64_t>(secondsSince1970), 8);
  const uint32_t h2 = HashBytes(millisecondsSinceStart, 4);
  // The counter separates two seeds made within the same millisecond, where both hashes are equal.
  return (h1 + counter) ^ h2;
}

uint32_t NextShuffleSeed() {
  const int64_t seconds = static_cast<int64_t>(std::time(nullptr));
  const auto elapsed = std::chrono::steady_clock::now() - kProcessStart;
  const auto milliseconds =
      static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  return MakeShuffleSeed(seconds, milliseconds, g_seedCounter.fetch_add(1));
}

// Returns each of 0..n-1 once in drawn order, or nothing for n below 1. The same generator state
// gives the same order.
std::vector<int> DrawShuffle(int n, std::mt19937& generator) {
  const int count = std::max(n, 0);
  RemainingIndexes pool(count);
  std::vector<int> drawn;
  drawn.reserve(static_cast<size_t>(count));
  for (int size = count; size > 0; --size) {
    const auto last = static_cast<uint32_t>(size - 1);
    const uint32_t mask = MaskCovering(last);
    uint32_t value;
    // Values above last are drawn again, since a remainder would favour the low ones. With 6
    // indexes left the mask is 7, and 6 and 7 are rejected. More than half of the masked values
    // are usable, so few repeats are expected.
    do {
      value = static_cast<uint32_t>(generator()) & mask;
    } while (value > last);
    drawn.push_back(pool.TakeNth(static_cast<int>(value)));
  }
  return drawn;
}

void Randomize(PlaylistRows& rows, PlaylistSortState& state, uint32_t seed) {
  std::mt19937 generator(seed);
  const std::vector<int> drawn = DrawShuffle(rows.RowCount(), generator);
  // The draws are distinct, so there are no ties. Draws 2, 0, 1 become cells 3, 1, 2; the
  // descending sort puts the old rows in the order 0, 2, 1, and Renumber then replaces the drawn
  // numbers.
  for (int row = 0; row < rows.RowCount(); ++row)
    rows.SetCell(row, kColumnIndex, std::to_string(drawn[row] + 1));
  SortByColumn(rows, state, kColumnIndex);
}

void RemoveSelected(PlaylistRows& rows) {
  rows.DeleteRowsWithState(kRowSelected);
  Renumber(rows);
}

void CropSelected(PlaylistRows& rows) {
  // With nothing selected, this removes every row.
  rows.DeleteRowsWhere([&](int row) { return !IsSelected(rows, row); });
  Renumber(rows);
}

void Clear(PlaylistRows& rows) { rows.DeleteAllRows(); }

ReadAccess::ReadAccess() : userId_(::geteuid()), groupId_(::getegid()) {
  // A size of 0 only asks for the number of groups. The second call fills the list, and its -1 on
  // failure is clamped to an empty list.
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    groups_.resize(static_cast<size_t>(count));
    groups_.resize(static_cast<size_t>(std::max(::getgroups(count, groups_.data()), 0)));
  }
}

// The first class that matches decides, as in Unix mode checks: an owner without the owner read
// bit is refused even if the group or others may read. User 0 passes whatever the mode.
bool ReadAccess::MayRead(const struct stat& info) const {
  if (userId_ == 0) return true;
  if (info.st_uid == userId_) return (info.st_mode & S_IRUSR) != 0;
  const bool inGroup =
      info.st_gid == groupId_ || std::find(groups_.begin(), groups_.end(), info.st_gid) != groups_.end();
  if (inGroup) return (info.st_mode & S_IRGRP) != 0;
  return (info.st_mode & S_IROTH) != 0;
}

bool FileIsPresent(const std::string& path, const ReadAccess& access) {
  // One stat, links followed: a regular file that its mode lets this process
  // read. Opening it would cost three calls, and would wait on a FIFO.
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access.MayRead(info);
}

bool FileIsPresent(const std::string& path) { return FileIsPresent(path, ReadAccess()); }

// Gives one entry per row, 1 for missing, or an empty vector when stopped. RemoveRowsMarked treats
// rows beyond the vector's end as unmarked, so a stopped check removes nothing.
std::vector<char> MissingFileRows(const PlaylistRows& rows, const std::function<bool()>& stop) {
  // A library lists a file many times over: each distinct path is asked once.
  const ReadAccess access;
  // The keys are views into the cells, so the rows must not change while this runs.
  std::unordered_map<std::string_view, bool> present;
  present.reserve(static_cast<size_t>(rows.RowCount()));
  std::vector<char> missing(static_cast<size_t>(rows.RowCount()), 0);
  for (int row = 0; row < rows.RowCount(); ++row) {
    if (stop && stop()) return {};
    const std::string_view path = rows.Cell(row, kColumnFilePath);
    auto found = present.find(path);
    if (found == present.end()) found = present.emplace(path, FileIsPresent(std::string(path), access)).first;
    missing[row] = found->second ? 0 : 1;
  }
  return missing;
}

void RemoveRowsMarked(PlaylistRows& rows, const std::vector<char>& marked) {
  rows.DeleteRowsWhere([&](int row) { return row < static_cast<int>(marked.size()) && marked[row]; });
  Renumber(rows);
}

void RemoveMissingFiles(PlaylistRows& rows) { RemoveRowsMarked(rows, MissingFileRows(rows)); }

void RemoveDuplicateEntries(PlaylistRows& rows) {
  // The views stay valid: DeleteRowsWhere asks about every row before it
  // deletes any.
  std::unordered_set<std::string_view> seen;
  seen.reserve(static_cast<size_t>(rows.RowCount()));
  // insert() fails for a path already seen, which marks the row for deletion. Paths are compared
  // byte for byte, and rows with an empty path count as duplicates of one another.
  rows.DeleteRowsWhere([&](int row) { return !seen.insert(rows.Cell(row, kColumnFilePath)).second; });
  Renumber(rows);
}

// Gathers the selected rows into one block, behind the target row if the first selected row lies
// above it, else before it. In A B C D, moving A to 2 gives gap 3 and B C A D; moving D to 1 gives
// gap 1 and A D B C. Returns the number of rows moved.
int MoveSelectedTo(PlaylistRows& rows, int target) {
  const int count = rows.RowCount();
  const std::vector<int> selected = rows.RowsWithState(kRowSelected);
  if (selected.empty()) {
    Renumber(rows);
    return 0;
  }
  if (target < 0 || target > count) target = count;
  // The block goes into the gap before this row of the original order.
  int gap = selected.front() < target ? target + 1 : target;
  // A target at the end can give count + 1, a gap the loop would never meet, and the selected rows
  // would be left out of the order.
  gap = std::min(gap, count);

  std::vector<int> order;
  order.reserve(static_cast<size_t>(count));
  int blockStart = 0;
  // Runs one step past the last row so that a gap at the very end is met.
  for (int row = 0; row <= count; ++row) {
    if (row == gap) {
      blockStart = static_cast<int>(order.size());
      order.insert(order.end(), selected.begin(), selected.end());
    }
    if (row < count && !IsSelected(rows, row)) order.push_back(row);
  }
  rows.ApplyOrder(order);
  Renumber(rows);
  SelectNone(rows);
  const int moved = static_cast<int>(selected.size());
  // Works by new position, because the numbers in selected belong to the old order. Going
  // backwards gives the block's first row the focus last.
  for (int j = moved - 1; j >= 0; --j)
    rows.SetState(blockStart + j, kRowSelected | kRowFocused, kRowSelected | kRowFocused);
  return moved;
}

int MoveSelectedUp(PlaylistRows& rows) {
  const int first = rows.FindNextRow(-1, kRowSelected);
  if (first <= 0) return -1;
  MoveSelectedTo(rows, first - 1);
  // The new position of the block's first row. Scattered rows are drawn together: 2 and 5 end up
  // at 1 and 2.
  return first - 1;
}

int MoveSelectedDown(PlaylistRows& rows) {
  const std::vector<int> selected = rows.RowsWithState(kRowSelected);
  if (selected.empty() || selected.back() >= rows.RowCount() - 1) return -1;
  const int below = selected.back() + 1;
  MoveSelectedTo(rows, below);
  // The new position of the block's last row: with 1 and 3 selected among six rows, below is 4 and
  // the block lands on 3 and 4.
  return below;
}

}  // namespace playlist
