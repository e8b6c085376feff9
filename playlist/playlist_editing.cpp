#include "playlist/playlist_editing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
#include <numeric>
#include <string>
#include <unordered_set>

#include "playlist/ascii_text.h"

namespace playlist {
namespace {

const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();
std::atomic<uint32_t> g_seedCounter{0};

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

uint32_t HashBytes(uint64_t value, int byteCount) {
  uint32_t hash = 0;
  for (int i = 0; i < byteCount; ++i) hash = hash * 257u + static_cast<uint32_t>((value >> (8 * i)) & 0xFF);
  return hash;
}

// The smallest 2^k - 1 that is not below value.
uint32_t MaskCovering(uint32_t value) {
  value |= value >> 1;
  value |= value >> 2;
  value |= value >> 4;
  value |= value >> 8;
  value |= value >> 16;
  return value;
}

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

void SelectNone(PlaylistRows& rows) { rows.SetStateOfAll(kRowSelected | kRowFocused, 0); }

void InvertSelection(PlaylistRows& rows) {
  for (int row = 0; row < rows.RowCount(); ++row)
    rows.SetState(row, kRowSelected, IsSelected(rows, row) ? 0u : kRowSelected);
}

void SortByColumn(PlaylistRows& rows, PlaylistSortState& state, int column) {
  if (column < 0 || column >= kPlaylistColumnCount) return;
  state.sortColumn = column;
  if (column == kColumnIndex) state.directions[column] = -1;
  const int direction = state.directions[column];
  const bool numeric = IsNumericColumn(column);

  // The keys are taken once, before anything moves, and compared three-way,
  // so the order is consistent whatever the texts hold.
  const int count = rows.RowCount();
  std::vector<int64_t> numbers;
  std::vector<std::string_view> texts;
  if (numeric) {
    numbers.reserve(count);
    for (int row = 0; row < count; ++row) numbers.push_back(LeadingInteger(rows.Cell(row, column)));
  } else {
    texts.reserve(count);
    for (int row = 0; row < count; ++row) texts.push_back(rows.Cell(row, column));
  }
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    int d;
    if (numeric)
      d = numbers[a] < numbers[b] ? -1 : numbers[a] > numbers[b] ? 1 : 0;
    else
      d = ComparePlaylistCells(texts[a], texts[b], false);
    return d * direction < 0;
  });
  texts.clear();  // views into the cells: gone before the rows move
  rows.ApplyOrder(order);
  state.directions[column] = -direction;
  Renumber(rows);
}

void Reverse(PlaylistRows& rows, PlaylistSortState& state) { SortByColumn(rows, state, kColumnIndex); }

uint32_t MakeShuffleSeed(int64_t secondsSince1970, uint32_t millisecondsSinceStart, uint32_t counter) {
  const uint32_t h1 = HashBytes(static_cast<uint64_t>(secondsSince1970), 8);
  const uint32_t h2 = HashBytes(millisecondsSinceStart, 4);
  return (h1 + counter) ^ h2;
}

uint32_t NextShuffleSeed() {
  const int64_t seconds = static_cast<int64_t>(std::time(nullptr));
  const auto elapsed = std::chrono::steady_clock::now() - kProcessStart;
  const auto milliseconds =
      static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  return MakeShuffleSeed(seconds, milliseconds, g_seedCounter.fetch_add(1));
}

std::vector<int> DrawShuffle(int n, std::mt19937& generator) {
  std::vector<int> pool(static_cast<size_t>(std::max(n, 0)));
  std::iota(pool.begin(), pool.end(), 0);
  std::vector<int> drawn;
  drawn.reserve(pool.size());
  while (!pool.empty()) {
    const auto last = static_cast<uint32_t>(pool.size() - 1);
    const uint32_t mask = MaskCovering(last);
    uint32_t value;
    do {
      value = static_cast<uint32_t>(generator()) & mask;
    } while (value > last);
    drawn.push_back(pool[value]);
    pool.erase(pool.begin() + value);
  }
  return drawn;
}

void Randomize(PlaylistRows& rows, PlaylistSortState& state, uint32_t seed) {
  std::mt19937 generator(seed);
  const std::vector<int> drawn = DrawShuffle(rows.RowCount(), generator);
  for (int row = 0; row < rows.RowCount(); ++row)
    rows.SetCell(row, kColumnIndex, std::to_string(drawn[row] + 1));
  SortByColumn(rows, state, kColumnIndex);
}

void RemoveSelected(PlaylistRows& rows) {
  rows.DeleteRowsWithState(kRowSelected);
  Renumber(rows);
}

void CropSelected(PlaylistRows& rows) {
  rows.DeleteRowsWhere([&](int row) { return !IsSelected(rows, row); });
  Renumber(rows);
}

void Clear(PlaylistRows& rows) { rows.DeleteAllRows(); }

bool FileIsPresent(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  // Checked again on what was opened: the path may have changed meanwhile.
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

void RemoveMissingFiles(PlaylistRows& rows) {
  rows.DeleteRowsWhere([&](int row) { return !FileIsPresent(std::string(rows.Cell(row, kColumnFilePath))); });
  Renumber(rows);
}

void RemoveDuplicateEntries(PlaylistRows& rows) {
  // The views stay valid: DeleteRowsWhere asks about every row before it
  // deletes any.
  std::unordered_set<std::string_view> seen;
  seen.reserve(static_cast<size_t>(rows.RowCount()));
  rows.DeleteRowsWhere([&](int row) { return !seen.insert(rows.Cell(row, kColumnFilePath)).second; });
  Renumber(rows);
}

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
  gap = std::min(gap, count);

  std::vector<int> order;
  order.reserve(static_cast<size_t>(count));
  int blockStart = 0;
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
  for (int j = moved - 1; j >= 0; --j)
    rows.SetState(blockStart + j, kRowSelected | kRowFocused, kRowSelected | kRowFocused);
  return moved;
}

int MoveSelectedUp(PlaylistRows& rows) {
  const int first = rows.FindNextRow(-1, kRowSelected);
  if (first <= 0) return -1;
  MoveSelectedTo(rows, first - 1);
  return first - 1;
}

int MoveSelectedDown(PlaylistRows& rows) {
  const std::vector<int> selected = rows.RowsWithState(kRowSelected);
  if (selected.empty() || selected.back() >= rows.RowCount() - 1) return -1;
  const int below = selected.back() + 1;
  MoveSelectedTo(rows, below);
  return below;
}

}  // namespace playlist
