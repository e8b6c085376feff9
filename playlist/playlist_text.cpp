#include "playlist/playlist_text.h"

#include <charconv>
#include <string>

#include "playlist/ascii_text.h"
#include "playlist/token_quoting.h"
#include "playlist/tokenizer.h"

namespace playlist {
namespace {

constexpr size_t kVersionCopyBytes = 511;

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The longest leading part of the text that reads as a decimal number, or 0,
// as the C conversion reads it in the "C" locale. std::from_chars never looks
// at the locale, which may use a decimal comma.
double ReadLeadingNumber(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsCSpace(text[start])) ++start;
  bool negative = false;
  if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
    negative = text[start] == '-';
    ++start;
  }
  // A second sign makes no number; from_chars alone would take a "-" here.
  if (start < text.size() && (text[start] == '+' || text[start] == '-')) return 0.0;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (error != std::errc()) return 0.0;
  return negative ? -value : value;
}

// Finds the column of a key line. Rows are written key by key in column
// order, so the key after the one matched last is tried first, and the keys'
// lengths are measured once.
class KeyColumns {
 public:
  KeyColumns() {
    for (int column = 0; column < kPlaylistColumnCount; ++column) keys_[column] = PlaylistKey(column);
  }

  // The column, or -1 when the text is no key.
  int ColumnFor(std::string_view key) {
    int column = next_;
    // Written in capitals: the exact comparison almost always decides.
    if (key != keys_[column] && !EqualsIgnoringAsciiCase(key, keys_[column]))
      column = ColumnForPlaylistKey(key);
    next_ = (column + 1) % kPlaylistColumnCount;
    return column;
  }

 private:
  std::string_view keys_[kPlaylistColumnCount];
  int next_ = 0;
};

}  // namespace

void WritePlaylistText(TextLineContext& context, const PlaylistRows& rows, RowsToWrite which) {
  std::string token, line;
  context.WriteLine("%s", kPlaylistHeaderLine);
  for (int row = 0; row < rows.RowCount(); ++row) {
    if (which == RowsToWrite::kSelected && !(rows.State(row) & kRowSelected)) continue;
    context.WriteLine("<PLAYLIST_ITEM %d", row);
    for (int column = 0; column < kPlaylistColumnCount; ++column) {
      AppendValueTokens(rows.Cell(row, column), token);
      // Not through WriteLine: its 8191-byte line would cut a long cell.
      line.assign(PlaylistKey(column));
      line += ' ';
      line += token;
      context.WriteWholeLine(line);
    }
    context.WriteLine(">");
  }
  context.WriteLine(">");
}

bool PlaylistVersionAccepted(std::string_view version) {
  if (version.empty()) return false;
  std::string copy(version.substr(0, kVersionCopyBytes));
  for (char& c : copy)
    if (c == ',') c = '.';
  // "not below": a version that reads as NaN passes, as the C conversion's did.
  return !(ReadLeadingNumber(copy) < kLowestPlaylistVersion);
}

PlaylistReadResult ReadPlaylistText(TextLineContext& context, PlaylistRows& rows, int insertAt,
                                    HeaderRule headerRule) {
  PlaylistReadResult result;
  if (insertAt < 0 || insertAt > rows.RowCount()) insertAt = rows.RowCount();

  Tokenizer tokenizer;
  KeyColumns keyColumns;
  std::string line, escapedValue;
  int depth = 0;      // blocks open
  int itemDepth = 0;  // depth of the open item block; 0 outside one
  int blockRow = -1;  // where the open item block's row goes
  bool blockHasRow = false;

  while (ReadWholeTokenLine(context, tokenizer, line)) {
    const std::string_view tag = tokenizer.Token(0);
    if (!tag.empty() && tag[0] == '<') {
      ++depth;
      if (EqualsIgnoringAsciiCase(tag, kPlaylistHeaderTag)) {
        if (!PlaylistVersionAccepted(tokenizer.Token(1))) break;
        result.headerAccepted = true;
      } else if (EqualsIgnoringAsciiCase(tag, kPlaylistItemTag)) {
        itemDepth = depth;
        blockRow = insertAt + result.rowsInserted;
        blockHasRow = false;
      }
      continue;
    }
    if (headerRule == HeaderRule::kRequired && !result.headerAccepted) break;
    if (!tag.empty() && tag[0] == '>') {
      if (depth == itemDepth) itemDepth = 0;
      if (depth > 0) --depth;
      continue;
    }

    const int column = keyColumns.ColumnFor(tag);
    if (column < 0 || itemDepth == 0) continue;
    const std::string_view value = ReadValueTokens(tokenizer, 1, escapedValue);
    if (column == kColumnType) {
      // A second TYPE line in one block inserts another row at the same
      // place; the block's later key lines go to it.
      rows.InsertRow(blockRow, value, blockRow);
      ++result.rowsInserted;
      blockHasRow = true;
    } else if (blockHasRow && column != kColumnIndex) {
      rows.SetCell(blockRow, column, value);
    }
  }

  rows.RenumberRowParams();
  rows.RenumberIndexColumn();
  return result;
}

}  // namespace playlist
