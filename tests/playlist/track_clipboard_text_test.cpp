/*
 * Builds small playlists in memory, turns their selected rows into clipboard text, pastes that
 * text back and compares titles, row states and numbering. The text is a run of NUL-ended lines in
 * a HeapBuf, so it is compared by its byte size and not as a C string. Copying takes its rows from
 * the selected state, while pasting finds its place at a row that is both selected and focused;
 * that is why the tests change row states between the two calls.
 */
#include "playlist/track_clipboard_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "awkward_paths.h"

namespace playlist {
namespace {

using namespace std::string_literals;

// Rows named A, B, C, ... in their Title cells, numbered like the panel's.
PlaylistRows NamedRows(int count) {
  PlaylistRows rows;
  for (int i = 0; i < count; ++i) {
    rows.InsertRow(i, "MP3", i);
    // Row 0 is titled A and row 8 is I. Past 26 rows the titles leave the alphabet, which matters
    // just to tests that compare titles.
    rows.SetCell(i, kColumnTitle, std::string(1, static_cast<char>('A' + i)));
    rows.SetCell(i, kColumnFilePath, "/music/" + std::string(1, static_cast<char>('A' + i)) + ".mp3");
  }
  // The index cells are written from the final row order, so row 1 holds "2", the number that
  // later shows up in the text as INDEX 2.
  rows.RenumberIndexColumn();
  return rows;
}

// Joining the titles in row order lets one string comparison catch a missing, doubled or misplaced
// row.
std::string Titles(const PlaylistRows& rows) {
  std::string titles;
  for (int i = 0; i < rows.RowCount(); ++i) titles += rows.Cell(i, kColumnTitle);
  return titles;
}

// Clears both states everywhere before selecting, so no row is focused afterwards and a paste has
// no place to go until Target runs. An empty list just clears.
void Select(PlaylistRows& rows, std::initializer_list<int> selected) {
  rows.SetStateOfAll(kRowSelected | kRowFocused, 0);
  for (int row : selected) rows.SetState(row, kRowSelected, kRowSelected);
}

// Sets both states on the same row, since a paste needs them together. It clears nothing itself.
void Target(PlaylistRows& rows, int row) {
  rows.SetState(row, kRowSelected | kRowFocused, kRowSelected | kRowFocused);
}

// The item parameter counts from 0 and the index cell from 1: row 4 must hold 4 and "5". Both go
// stale when rows are inserted or removed, so this runs after a cut or a paste.
void ExpectNumbered(const PlaylistRows& rows) {
  for (int i = 0; i < rows.RowCount(); ++i) {
    EXPECT_EQ(rows.ItemParam(i), i);
    EXPECT_EQ(rows.Cell(i, kColumnIndex), std::to_string(i + 1));
  }
}

TEST(ClipboardText, NothingSelectedGivesNoText) {
  PlaylistRows rows = NamedRows(3);
  // No selection gives a null pointer, whereas a text that could not be built is an object of size
  // 0.
  EXPECT_EQ(BuildClipboardText(rows), nullptr);
  EXPECT_FALSE(ClipboardTextIsWhole(nullptr));
}

TEST(ClipboardText, HoldsTheSelectedRowsAsNulEndedLines) {
  PlaylistRows rows = NamedRows(3);
  Select(rows, {1});
  const auto text = BuildClipboardText(rows);
  ASSERT_TRUE(text);
  // The s suffix keeps the NULs inside the literal; without it the string would end at the first
  // one.
  std::string expected = "<BRANSOMELLE_PLAYLIST 0.3\0<PLAYLIST_ITEM 1\0TYPE MP3\0INDEX 2\0TITLE B\0"s;
  // NamedRows leaves these cells unset. Each is still written, as an empty pair of quotes, and the
  // order of the keys is part of the format.
  for (const char* key : {"ARTIST", "ALBUM", "LENGTH", "GENRE", "TRACK", "YEAR", "BITRATE", "CHANNELS",
                          "SAMPLERATE", "FILENAME", "FILEEXTENSION", "FILESIZE", "SHA"})
    expected += std::string(key) + " \"\"" + '\0';
  expected += "FILEPATH /music/B.mp3\0COMMENT \"\"\0>\0>\0"s;
  EXPECT_EQ(std::string(static_cast<const char*>(text->Get()), text->GetSize()), expected);
  // The byte count covers the NULs too, as it is the size of the whole text.
  EXPECT_EQ(ClipboardStatusText(ClipboardAction::kCopied, text.get()),
            "| Copied " + std::to_string(expected.size()) + " bytes");
  EXPECT_EQ(ClipboardStatusText(ClipboardAction::kCut, text.get()).substr(0, 6), "| Cut ");
  EXPECT_EQ(ClipboardStatusText(ClipboardAction::kPasted, nullptr), "| Pasted 0 bytes");
}

TEST(ClipboardText, PasteInsertsBeforeTheFocusedSelectedRow) {
  PlaylistRows rows = NamedRows(9);
  Select(rows, {3, 7});
  const auto text = BuildClipboardText(rows);
  ASSERT_TRUE(ClipboardTextIsWhole(text.get()));

  Select(rows, {});
  Target(rows, 1);
  // The result is the number of rows inserted. D and H take rows 1 and 2, and B, the target, moves
  // down to row 3.
  EXPECT_EQ(PasteClipboardText(rows, *text), 2);
  EXPECT_EQ(Titles(rows), "ADHBCDEFGHI");
  // The pasted rows replace the old selection and the last of them gets the focus, so a second
  // paste would land before H.
  EXPECT_EQ(rows.RowsWithState(kRowSelected), (std::vector<int>{1, 2}));
  EXPECT_EQ(rows.FocusedRow(), 2);
  EXPECT_EQ(rows.Cell(2, kColumnFilePath), "/music/H.mp3");
  ExpectNumbered(rows);
}

TEST(ClipboardText, PasteNeedsARowThatIsFocusedAndSelected) {
  PlaylistRows rows = NamedRows(4);
  Select(rows, {0});
  const auto text = BuildClipboardText(rows);
  Select(rows, {2});
  // Row 2 is selected and row 1 focused, so neither has both states. The result is then -1 and the
  // selection stays as it was, while 0 means that a paste took place but found no rows.
  rows.SetState(1, kRowFocused, kRowFocused);
  EXPECT_EQ(PasteClipboardText(rows, *text), -1);
  EXPECT_EQ(Titles(rows), "ABCD");
  EXPECT_EQ(rows.RowsWithState(kRowSelected), (std::vector<int>{2}));
}

TEST(ClipboardText, CutThenPasteMovesRowsAndTheTextStays) {
  PlaylistRows rows = NamedRows(5);
  Select(rows, {0, 1});
  const auto text = CutSelectedRows(rows);
  ASSERT_TRUE(ClipboardTextIsWhole(text.get()));
  EXPECT_EQ(Titles(rows), "CDE");
  ExpectNumbered(rows);

  // Row 2 of C, D, E is E, so A and B go in before it. The next paste uses the same text at row 0,
  // which gives seven rows from the original five.
  Target(rows, 2);
  EXPECT_EQ(PasteClipboardText(rows, *text), 2);
  EXPECT_EQ(Titles(rows), "CDABE");
  Target(rows, 0);
  EXPECT_EQ(PasteClipboardText(rows, *text), 2);
  EXPECT_EQ(Titles(rows), "ABCDABE");
  ExpectNumbered(rows);
}

TEST(ClipboardText, CutKeepsTheRowsWhenTheTextCouldNotBeBuilt) {
  PlaylistRows rows = NamedRows(5);
  Select(rows, {1, 2});
  // One row in the form checked above takes 245 bytes, so 300 has room for one of the two selected
  // rows but not both. The cut must then give an empty text and remove nothing, or the rows would
  // be lost.
  const auto text = CutSelectedRows(rows, /*maxBytes=*/300);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetSize(), 0);
  EXPECT_FALSE(ClipboardTextIsWhole(text.get()));
  EXPECT_EQ(Titles(rows), "ABCDE");
  EXPECT_EQ(ClipboardStatusText(ClipboardAction::kCut, text.get()), "| Cut 0 bytes");

  // An empty text pastes nothing, but the paste still happens.
  Target(rows, 0);
  EXPECT_EQ(PasteClipboardText(rows, *text), 0);
  EXPECT_EQ(Titles(rows), "ABCDE");
}

TEST(ClipboardText, CellsComeBackByteForByte) {
  PlaylistRows rows = NamedRows(1);
  // Spaces, the three kinds of quote, an empty value, a leading # and bytes that are not valid
  // UTF-8 each put the quoting to the test.
  const std::string values[] = {"a b", "say \"hi\"", "it's", "", "#x", "\xfe\xff", "a \"b' `c`"};
  // Counts on the seven columns from kColumnArtist on having consecutive numbers.
  for (int i = 0; i < 7; ++i) rows.SetCell(0, kColumnArtist + i, values[i]);
  rows.SetCell(0, kColumnComment, "line\nbreak");
  Select(rows, {0});
  const auto text = BuildClipboardText(rows);
  Target(rows, 0);
  ASSERT_EQ(PasteClipboardText(rows, *text), 1);
  // The copy was inserted before row 0, so row 0 is now the pasted row and the original has moved
  // to row 1.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(rows.Cell(0, kColumnArtist + i), values[i]);
  EXPECT_EQ(rows.Cell(0, kColumnComment), "line\nbreak");
}

// The text's lines end in NUL and its reader cuts them at NUL or LF too:
// each path still comes back whole, and the plain ones keep their tokens.
TEST(ClipboardText, EveryPathComesBackAndPlainOnesAreWrittenAsAlways) {
  const auto& cases = playlisttest::AwkwardPaths();
  PlaylistRows rows = NamedRows(static_cast<int>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) rows.SetCell(static_cast<int>(i), kColumnFilePath, cases[i].path);
  Select(rows, {});
  rows.SetStateOfAll(kRowSelected, kRowSelected);
  const auto text = BuildClipboardText(rows);
  ASSERT_TRUE(ClipboardTextIsWhole(text.get()));
  const std::string bytes(static_cast<const char*>(text->Get()), text->GetSize());
  // The NUL on either side ties the match to a whole line, so a longer key or extra characters
  // after the path do not pass.
  for (const auto& c : cases)
    EXPECT_NE(bytes.find("\0FILEPATH "s + c.tokens + '\0'), std::string::npos) << c.path;

  // Pasting into a separate list, before its single row, puts case i at row i.
  PlaylistRows target = NamedRows(1);
  Target(target, 0);
  ASSERT_EQ(PasteClipboardText(target, *text), static_cast<int>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(target.Cell(static_cast<int>(i), kColumnFilePath), cases[i].path) << i;
}

TEST(ClipboardText, LongCellsComeBackWhole) {
  PlaylistRows rows = NamedRows(2);
  // If the long value were split while reading, its tail could pass for a TYPE line of its own.
  const std::string comment = "long " + std::string(9000, 'c') + " TYPE evil";
  const std::string path = "/" + std::string(5000, 'p') + ".flac";
  rows.SetCell(0, kColumnComment, comment);
  rows.SetCell(0, kColumnFilePath, path);
  Select(rows, {0});
  const auto text = BuildClipboardText(rows);
  Target(rows, 1);
  ASSERT_EQ(PasteClipboardText(rows, *text), 1);
  EXPECT_EQ(Titles(rows), "AAB");
  EXPECT_EQ(rows.Cell(1, kColumnComment), comment);
  EXPECT_EQ(rows.Cell(1, kColumnFilePath), path);
}

TEST(ClipboardText, MalformedTextTouchesNoOtherRow) {
  PlaylistRows rows = NamedRows(3);
  // Item 0 has no TYPE and adds no row, and the lines outside any item are ignored. Item 1 is the
  // one complete item, so X alone is inserted.
  const std::string lines[] = {"TITLE before any item",
                               "<PLAYLIST_ITEM 0",
                               "TITLE no type",
                               ">",
                               "<PLAYLIST_ITEM 1",
                               "TYPE MP3",
                               "TITLE X",
                               ">",
                               "TYPE outside",
                               ">"};
  HeapBuf text;
  for (const auto& line : lines) {
    // The old size is where the new line starts. The buffer grows by the line and its NUL, and
    // c_str() supplies that NUL to the copy.
    const int32_t at = text.GetSize();
    std::memcpy(static_cast<char*>(text.Resize(at + static_cast<int32_t>(line.size()) + 1)) + at,
                line.c_str(), line.size() + 1);
  }
  Target(rows, 1);
  EXPECT_EQ(PasteClipboardText(rows, text), 1);
  EXPECT_EQ(Titles(rows), "AXBC");
  EXPECT_EQ(rows.RowsWithState(kRowSelected), (std::vector<int>{1}));
  ExpectNumbered(rows);
}

}  // namespace
}  // namespace playlist
