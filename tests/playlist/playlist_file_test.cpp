/*
 * Checks saving and loading of playlists against real files in temporary folders. AddTrack builds
 * rows, SavePlaylist writes them, and the result is judged either by its bytes or by loading it
 * into a second PlaylistRows; LoadText goes the other way and feeds hand-written text to the
 * loader. A load answers 1 for a playlist it accepted and 0 for one it refused or did not find,
 * and its rows go behind those already present. The AutomaticPlaylistTest fixture points the
 * program's settings folder at a temporary one and puts the old value back, because that folder is
 * state the whole process shares.
 */
#include "playlist/playlist_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "awkward_paths.h"
#include "failing_text_output.h"
#include "platform/paths.h"
#include "playlist/automatic_playlist.h"
#include "playlist/playlist_text.h"
#include "playlist/tokenizer.h"
#include "pluginhost/program_state.h"
#include "support/temp_dir.h"

namespace playlist {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// A row as the panel makes it: every cell filled, "#" its position.
void AddTrack(PlaylistRows& rows, const std::string& path) {
  // The row count is read before the insert, so the new row's parameter equals its zero-based
  // position. The first row gets parameter 0 and, two lines below, "1" in its index cell.
  const int row = rows.InsertRow(-1, "FLAC", rows.RowCount());
  // The filler names its own column, so a cell written under the wrong key shows up as a wrong
  // number: column 2 holds "c2". Cell 0 is left out because InsertRow already gave it the type.
  for (int cell = 1; cell < kPlaylistColumnCount; ++cell) rows.SetCell(row, cell, "c" + std::to_string(cell));
  rows.SetCell(row, kColumnIndex, std::to_string(row + 1));
  rows.SetCell(row, kColumnFilePath, path);
}

// The parameter counts from 0 and the index cell from 1: the row at position 5 must carry 5 and
// "6".
void ExpectNumbered(const PlaylistRows& rows) {
  for (int i = 0; i < rows.RowCount(); ++i) {
    EXPECT_EQ(rows.ItemParam(i), i);
    EXPECT_EQ(rows.Cell(i, kColumnIndex), std::to_string(i + 1));
  }
}

std::string LoadText(PlaylistRows& rows, const std::string& text, int* result = nullptr) {
  TempDir dir;
  const std::string path = dir.File("list.bpl");
  // This is EXPECT and not ASSERT because GoogleTest's fatal assertions return without a value and
  // so do not compile in a function that returns a string.
  EXPECT_TRUE(WriteFileBytes(path, text));
  const int loaded = LoadPlaylist(rows, path);
  if (result) *result = loaded;
  return path;
}

// The lowest version the header test below sees accepted. Texts built on it use either kind of
// line end after this line.
constexpr char kHeader[] = "<BRANSOMELLE_PLAYLIST 0.3\r\n";

// The cells c2 to c17 are AddTrack's fillers and thus show which column each key belongs to. The
// path is the one value here with a blank, and the one that gets quotes.
TEST(PlaylistFile, WritesTheFormatExactly) {
  PlaylistRows rows;
  AddTrack(rows, "/music/a b.flac");
  TempDir dir;
  const std::string path = dir.File("one.bpl");
  ASSERT_TRUE(SavePlaylist(rows, path));
  const std::string expected =
      "<BRANSOMELLE_PLAYLIST 0.3\r\n"
      "  <PLAYLIST_ITEM 0\r\n"
      "    TYPE FLAC\r\n    INDEX 1\r\n    TITLE c2\r\n    ARTIST c3\r\n    ALBUM c4\r\n"
      "    LENGTH c5\r\n    GENRE c6\r\n    TRACK c7\r\n    YEAR c8\r\n    BITRATE c9\r\n"
      "    CHANNELS c10\r\n    SAMPLERATE c11\r\n    FILENAME c12\r\n    FILEEXTENSION c13\r\n"
      "    FILESIZE c14\r\n    SHA c15\r\n    FILEPATH \"/music/a b.flac\"\r\n    COMMENT c17\r\n"
      "  >\r\n"
      ">\r\n";
  EXPECT_EQ(ReadFileBytes(path), expected);
  // The listing holds the saved file alone, so a working file left behind by the save would fail
  // here.
  EXPECT_EQ(testsupport::SortedNamesIn(dir.path()), (std::vector<std::string>{"one.bpl"}));
}

TEST(PlaylistFile, CellsRoundTrip) {
  struct Case {
    std::string value;
    std::string readBack;
  };
  // One slash and 2999 letters make 3000 bytes, which still fit a line buffer of 4095;
  // LongCellsReadBackWhole goes past that size.
  const std::string longPath = "/" + std::string(2999, 'p');
  const Case cases[] = {
      {"plain", "plain"},
      {"with blanks  inside", "with blanks  inside"},
      {"say \"hi\"", "say \"hi\""},
      {"it's a test", "it's a test"},
      {"back `quote` here", "back `quote` here"},
      {"it's\"bare\"`", "it's\"bare\"`"},
      {"#hash", "#hash"},
      {";semicolon", ";semicolon"},
      {"", ""},
      {"\xff\xfe\x80 not UTF-8", "\xff\xfe\x80 not UTF-8"},
      {longPath, longPath},
      {"line\r\nbreak", "line\r\nbreak"},
      {"a \"b' `c`", "a \"b' `c`"},
  };
  PlaylistRows rows;
  // Each value goes through two columns, since the path may be written in an escaped form of its
  // own. A title with all three quote characters must come back unchanged as well.
  for (const auto& c : cases) {
    AddTrack(rows, "/x.flac");
    rows.SetCell(rows.RowCount() - 1, kColumnTitle, c.value);
    rows.SetCell(rows.RowCount() - 1, kColumnFilePath, c.value);
  }
  TempDir dir;
  const std::string path = dir.File("round.bpl");
  ASSERT_TRUE(SavePlaylist(rows, path));
  PlaylistRows loaded;
  ASSERT_EQ(LoadPlaylist(loaded, path), 1);
  // Has to stop the test on a mismatch, because the loop below uses the row number as an index
  // into both the loaded rows and cases.
  ASSERT_EQ(loaded.RowCount(), rows.RowCount());
  for (int i = 0; i < rows.RowCount(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(loaded.Cell(i, kColumnTitle), c.readBack) << i;
    EXPECT_EQ(loaded.Cell(i, kColumnFilePath), c.readBack) << i;
    // The remaining cells are compared with the source rows, so a value whose quoting spilled over
    // into its neighbours would be noticed.
    for (int cell = 0; cell < kPlaylistColumnCount; ++cell) {
      if (cell != kColumnTitle && cell != kColumnFilePath) {
        EXPECT_EQ(loaded.Cell(i, cell), rows.Cell(i, cell));
      }
    }
  }
  ExpectNumbered(loaded);
}

// Rows of awkward and plain paths, the path also in the File name cell.
PlaylistRows AwkwardRows() {
  PlaylistRows rows;
  for (const auto& c : playlisttest::AwkwardPaths()) {
    AddTrack(rows, c.path);
    // The same text in a second column shows that the round trip does not hang on the FILEPATH
    // key.
    rows.SetCell(rows.RowCount() - 1, kColumnFileName, c.path);
  }
  return rows;
}

void ExpectAwkwardPaths(const PlaylistRows& rows) {
  const auto& cases = playlisttest::AwkwardPaths();
  // A failed ASSERT leaves this helper but not the test that called it. It protects the indexing
  // of cases below.
  ASSERT_EQ(rows.RowCount(), static_cast<int>(cases.size()));
  for (int row = 0; row < rows.RowCount(); ++row) {
    EXPECT_EQ(rows.Cell(row, kColumnFilePath), cases[row].path) << row;
    EXPECT_EQ(rows.Cell(row, kColumnFileName), cases[row].path) << row;
  }
}

// The FILEPATH values a reader gets that takes the token after the key and
// ignores the rest, as every reader before the escaped token did.
std::vector<std::string> PathsAsOlderReadersSeeThem(const std::string& path) {
  std::vector<std::string> paths;
  Tokenizer tokenizer;
  std::string line;
  auto context = OpenTextLineContextForRead(path);
  // A file that does not open leaves the list empty. For the line FILEPATH "" %/m/new%0Aline.flac
  // token 1 is the empty string, and the escaped token 2 is never looked at.
  while (context && ReadWholeTokenLine(*context, tokenizer, line))
    if (std::string_view(tokenizer.Token(0)) == "FILEPATH") paths.emplace_back(tokenizer.Token(1));
  return paths;
}

TEST(PlaylistFile, EveryPathComesBackByteForByteAndPlainOnesAreWrittenAsAlways) {
  const PlaylistRows rows = AwkwardRows();
  TempDir dir;
  const std::string path = dir.File("awkward.bpl");
  ASSERT_TRUE(SavePlaylist(rows, path));
  const std::string text = ReadFileBytes(path);
  // The line break and indent before the key and the line break after the tokens make this a match
  // of the whole line; tokens with something extra behind them would not be found.
  for (const auto& c : playlisttest::AwkwardPaths())
    EXPECT_NE(text.find("\r\n    FILEPATH " + c.tokens + "\r\n"), std::string::npos) << c.path;

  PlaylistRows loaded;
  ASSERT_EQ(LoadPlaylist(loaded, path), 1);
  ExpectAwkwardPaths(loaded);

  const std::vector<std::string> older = PathsAsOlderReadersSeeThem(path);
  ASSERT_EQ(older.size(), playlisttest::AwkwardPaths().size());
  for (size_t i = 0; i < older.size(); ++i) {
    const std::string& wanted = playlisttest::AwkwardPaths()[i].path;
    // Paths in the plain form leave the loop here. So does the empty path, whose plain form ""
    // reads as exactly what was wanted.
    if (older[i] == wanted) continue;
    // Never another file: a path that names nothing at all.
    EXPECT_EQ(older[i], "") << wanted;
    // stat on an empty path fails, which is what makes the empty token harmless to a reader that
    // stops there: it opens nothing instead of some other file whose name is a piece of the real
    // one.
    struct stat info;
    EXPECT_NE(::stat(older[i].c_str(), &info), 0) << wanted;
  }
}

// Cells longer than any fixed line buffer (the reader's 4095 bytes, the
// composer's 8191): each comes back whole, and a part that would read as a
// key line of its own past such a limit stays inside its cell.
TEST(PlaylistFile, LongCellsReadBackWhole) {
  // The cell contains a blank, so it is written in quotes, and the opening quote counts towards
  // the length. That gives 9 bytes before the text.
  const std::string prefix = "COMMENT \"";
  // In the first cell the 9 bytes of prefix and the run of z add up to kReadTokenLineBytes - 1,
  // counted from the key, so "TYPE evil" starts right where a buffer of that size would be full.
  // The third passes the composer's buffer and needs quoting too; the last passes both many times
  // over.
  const std::string cells[] = {
      std::string(kReadTokenLineBytes - 1 - prefix.size(), 'z') + "TYPE evil",
      "/" + std::string(5000, 'q'),
      "a long comment " + std::string(kFormatTextLineBytes, 'c') + " \"quoted\" end",
      std::string(300000, 'w') + " TYPE x",
  };
  PlaylistRows rows;
  // Plain rows before and after the long ones show whether a split line has damaged a neighbour or
  // added a row.
  AddTrack(rows, "/first.flac");
  for (const std::string& cell : cells) {
    AddTrack(rows, cell);
    rows.SetCell(rows.RowCount() - 1, kColumnComment, cell);
    rows.SetCell(rows.RowCount() - 1, kColumnTitle, cell);
  }
  AddTrack(rows, "/last.flac");
  TempDir dir;
  const std::string path = dir.File("long.bpl");
  ASSERT_TRUE(SavePlaylist(rows, path));

  PlaylistRows loaded;
  ASSERT_EQ(LoadPlaylist(loaded, path), 1);
  ASSERT_EQ(loaded.RowCount(), rows.RowCount());
  for (int row = 0; row < rows.RowCount(); ++row)
    for (int cell = 0; cell < kPlaylistColumnCount; ++cell)
      EXPECT_EQ(loaded.Cell(row, cell), rows.Cell(row, cell)) << row << " " << cell;
}

// Files with lines past the reader's bound (damaged, or made by hand): such
// a line is dropped whole, and no piece of it becomes a cell or a row.
TEST(PlaylistFile, LinePastTheLongestIsDroppedWhole) {
  // Every round adds 4000 letters and another "TYPE evil", so there are many places where a reader
  // that carried on in the middle of the line could meet a key. The loop ends once the line is at
  // least 100 bytes past the bound.
  std::string longLine = "    COMMENT ";
  while (longLine.size() < kLongestTextLineBytes + 100) longLine += std::string(4000, 'x') + " TYPE evil ";
  const std::string text = std::string(kHeader) + "  <PLAYLIST_ITEM 0\r\n    TYPE FLAC\r\n" + longLine +
                           "\r\n    FILEPATH /kept.flac\r\n  >\r\n>\r\n";
  PlaylistRows rows;
  int result = 0;
  LoadText(rows, text, &result);
  // Losing a line does not make the load a failure. The type must still be FLAC, and the path on
  // the following line must arrive, which shows that reading resumes at the next line break.
  EXPECT_EQ(result, 1);
  ASSERT_EQ(rows.RowCount(), 1);
  EXPECT_EQ(rows.Cell(0, kColumnType), "FLAC");
  EXPECT_EQ(rows.Cell(0, kColumnComment), "");
  EXPECT_EQ(rows.Cell(0, kColumnFilePath), "/kept.flac");
}

TEST(PlaylistFile, EmptyPlaylistIsTwoLinesAndLoadsAsNoRows) {
  TempDir dir;
  const std::string path = dir.File("empty.bpl");
  ASSERT_TRUE(SavePlaylist(PlaylistRows(), path));
  EXPECT_EQ(ReadFileBytes(path), "<BRANSOMELLE_PLAYLIST 0.3\r\n>\r\n");
  PlaylistRows rows;
  // The answer is 1 although no row was added: an empty playlist is a valid one, unlike a refused
  // file, which gives 0.
  EXPECT_EQ(LoadPlaylist(rows, path), 1);
  EXPECT_EQ(rows.RowCount(), 0);
}

TEST(PlaylistFile, LoadingAppendsAndNumbersFromTheEnd) {
  PlaylistRows rows;
  for (int i = 0; i < 5; ++i) AddTrack(rows, "/old" + std::to_string(i));
  int result = 0;
  // The numbers in the text are deliberately wrong. The items claim positions 0 and 7 and indexes
  // 99 and 1, yet they become rows 5 and 6 with index cells "6" and "7". The second item also
  // shows that keys are matched without regard to case.
  LoadText(rows,
           std::string(kHeader) +
               "<PLAYLIST_ITEM 0\nTYPE MP3\nINDEX 99\nFILEPATH /new0\n>\n"
               "<playlist_item 7\ntype MP3\nindex 1\nfilepath /new1\n>\n>\n",
           &result);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(rows.RowCount(), 7);
  EXPECT_EQ(rows.Cell(4, kColumnFilePath), "/old4");
  EXPECT_EQ(rows.Cell(5, kColumnFilePath), "/new0");
  EXPECT_EQ(rows.Cell(6, kColumnFilePath), "/new1");
  ExpectNumbered(rows);
}

TEST(PlaylistFile, HeaderAndVersionRules) {
  struct Case {
    std::string text;
    int result;
    int rows;
  };
  const std::string item = "<PLAYLIST_ITEM 0\r\nTYPE MP3\r\n>\r\n";
  // A version passes when the number it begins with is at least 0.3, with a point or a comma, and
  // text after the number is ignored, as in 0.31beta. A missing or empty version, or one that
  // starts with a letter, is refused. The header must also be the first line with content, so a
  // key before it refuses the file.
  const Case cases[] = {
      {"<BRANSOMELLE_PLAYLIST 0,3\r\n" + item, 1, 1},
      {"<bransomelle_playlist 0.3\r\n" + item, 1, 1},
      {"<BRANSOMELLE_PLAYLIST 1\r\n" + item, 1, 1},
      {"<BRANSOMELLE_PLAYLIST 0.31beta\r\n" + item, 1, 1},
      {"<BRANSOMELLE_PLAYLIST 0.2\r\n" + item, 0, 0},
      {"<BRANSOMELLE_PLAYLIST\r\n" + item, 0, 0},
      {"<BRANSOMELLE_PLAYLIST \"\"\r\n" + item, 0, 0},
      {"<BRANSOMELLE_PLAYLIST v0.3\r\n" + item, 0, 0},
      // One byte-order mark at the very start is skipped, as editors add it.
      {"\xef\xbb\xbf<BRANSOMELLE_PLAYLIST 0.3\r\n" + item, 1, 1},
      {"\xef\xbb\xbf\xef\xbb\xbf<BRANSOMELLE_PLAYLIST 0.3\r\n" + item, 0, 0},
      {" \xef\xbb\xbf<BRANSOMELLE_PLAYLIST 0.3\r\n" + item, 0, 0},
      {"TYPE MP3\r\n<BRANSOMELLE_PLAYLIST 0.3\r\n" + item, 0, 0},
      {"", 0, 0},
      {"# only a comment\r\n\r\n   \r\n; and another\r\n", 0, 0},
      // Rows before a refused second header stay.
      {"<BRANSOMELLE_PLAYLIST 0.3\r\n" + item + "<BRANSOMELLE_PLAYLIST 0.1\r\n" + item, 1, 1},
  };
  for (const auto& c : cases) {
    PlaylistRows rows;
    AddTrack(rows, "/kept");
    // Starts at -1, which is neither of the expected answers, so a result that was never set
    // cannot pass.
    int result = -1;
    LoadText(rows, c.text, &result);
    EXPECT_EQ(result, c.result) << c.text;
    // The 1 is the row that was there before the load; it has to survive refused and accepted
    // files alike.
    EXPECT_EQ(rows.RowCount(), 1 + c.rows) << c.text;
    EXPECT_EQ(rows.Cell(0, kColumnFilePath), "/kept") << c.text;
  }
}

TEST(PlaylistFile, MissingFileChangesNothing) {
  PlaylistRows rows;
  AddTrack(rows, "/kept");
  TempDir dir;
  EXPECT_EQ(LoadPlaylist(rows, dir.File("absent.bpl")), 0);
  EXPECT_EQ(rows.RowCount(), 1);
}

TEST(PlaylistFile, MalformedBlocksTouchNoOtherRow) {
  PlaylistRows rows;
  AddTrack(rows, "/kept");
  int result = 0;
  // It is the TYPE line that makes a row, not the item's opening line. Item 0 has none and adds
  // nothing, items 1 and 3 add one row each, and item 2 with two TYPE lines adds two. With the row
  // already present that makes 5.
  LoadText(
      rows,
      std::string(kHeader) +
          "TYPE before-any-item\nTITLE stray\n"
          "<PLAYLIST_ITEM 0\nTITLE no type line\nFILEPATH /lost\n>\n"
          "<PLAYLIST_ITEM 1\nTITLE before type\nTYPE MP3\nFILEPATH /one\nUNKNOWN key\n\"\" TITLE\nARTIST\n>\n"
          "FILEPATH /after-close\nTYPE after-close\n"
          "<PLAYLIST_ITEM 2\nTYPE first\nTYPE second\nFILEPATH /second\n>\n"
          "<PLAYLIST_ITEM 3\nTYPE WAV\n<NESTED\nTITLE nested\n>\nCOMMENT \"still in item\"\n>\n>\n",
      &result);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(rows.RowCount(), 5);
  EXPECT_EQ(rows.Cell(0, kColumnFilePath), "/kept");
  // Still AddTrack's filler: the stray TITLE ahead of the first item did not reach the last
  // existing row.
  EXPECT_EQ(rows.Cell(0, kColumnTitle), "c2");
  EXPECT_EQ(rows.Cell(1, kColumnType), "MP3");
  // The title came before the item's TYPE line, when there was no row yet to hold it, so it is
  // lost and not saved up.
  EXPECT_EQ(rows.Cell(1, kColumnTitle), "");
  EXPECT_EQ(rows.Cell(1, kColumnFilePath), "/one");
  // The row of the second TYPE line stands in front of that of the first, and the keys that follow
  // go to the newer row. That is why /second is here and the path of row 3 is empty.
  EXPECT_EQ(rows.Cell(2, kColumnType), "second");
  EXPECT_EQ(rows.Cell(2, kColumnFilePath), "/second");
  EXPECT_EQ(rows.Cell(3, kColumnType), "first");
  EXPECT_EQ(rows.Cell(3, kColumnFilePath), "");
  EXPECT_EQ(rows.Cell(4, kColumnType), "WAV");
  // Keys in an unknown nested block still fill the item's row, and the nested closing mark ends
  // just that block; otherwise the COMMENT after it would be lost.
  EXPECT_EQ(rows.Cell(4, kColumnTitle), "nested");
  EXPECT_EQ(rows.Cell(4, kColumnComment), "still in item");
  ExpectNumbered(rows);
}

TEST(PlaylistFile, SaveReplacesAnExistingFileCompletely) {
  TempDir dir;
  const std::string path = dir.File("list.bpl");
  // The old file is far longer than the new one, so writing over it without dropping the rest
  // would leave a tail of x.
  ASSERT_TRUE(WriteFileBytes(path, std::string(100000, 'x')));
  ASSERT_TRUE(SavePlaylist(PlaylistRows(), path));
  EXPECT_EQ(ReadFileBytes(path), "<BRANSOMELLE_PLAYLIST 0.3\r\n>\r\n");
}

TEST(PlaylistFile, FailedSaveLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string path = dir.File("list.bpl");
  PlaylistRows old;
  AddTrack(old, "/old.flac");
  ASSERT_TRUE(SavePlaylist(old, path));
  const std::string before = ReadFileBytes(path);

  PlaylistRows bigger;
  for (int i = 0; i < 200; ++i) AddTrack(bigger, "/new" + std::to_string(i));
  std::string reason;
  // A row here takes a little over 300 bytes, so 200 rows come to more than 60,000 and each budget
  // runs out midway: at the first byte, inside the 25-byte header text, and twice among the items.
  for (long long budget : {0LL, 10LL, 5000LL, 40000LL}) {
    EXPECT_FALSE(SavePlaylist(bigger, path, &reason, testing::FailingOutputWrapper(budget))) << budget;
    EXPECT_EQ(reason, "The file could not be written.");
    EXPECT_EQ(ReadFileBytes(path), before) << budget;
    EXPECT_EQ(testsupport::SortedNamesIn(dir.path()), (std::vector<std::string>{"list.bpl"})) << budget;
  }
  // The budget of 2 to the 40th bytes is never used up, so every write succeeds and the failing
  // close is the sole sign of trouble. A save that ignored it would replace the old file.
  EXPECT_FALSE(
      SavePlaylist(bigger, path, &reason, testing::FailingOutputWrapper(1LL << 40, /*closeFails=*/true)));
  EXPECT_EQ(ReadFileBytes(path), before);

  EXPECT_FALSE(SavePlaylist(bigger, dir.File("no/such/folder/list.bpl"), &reason));
  EXPECT_EQ(reason, "No such file or directory");
  // A folder in the way of the rename.
  ASSERT_TRUE(platform::MakeFolders(dir.File("folder.bpl")));
  EXPECT_FALSE(SavePlaylist(bigger, dir.File("folder.bpl"), &reason));
  EXPECT_EQ(reason, "Is a directory");
  // The folder is still there and no working file lies beside it, so the save also cleans up when
  // it fails at its last step.
  EXPECT_EQ(testsupport::SortedNamesIn(dir.path()), (std::vector<std::string>{"folder.bpl", "list.bpl"}));
}

// The names a user may give a playlist: the longest a file system takes
// (255 bytes) and one whose "<name>.tmp" is a file of the user's own.
TEST(PlaylistFile, SavesUnderAnyValidNameAndLeavesTheUsersFilesAlone) {
  TempDir dir;
  PlaylistRows rows;
  AddTrack(rows, "/a.flac");
  // With a four-byte suffix such as ".tmp", 251 bytes become 255 and still fit, 252 become 256 and
  // do not, and 255 is the limit itself. A working name derived from the full name would fail for
  // the last two.
  for (size_t length : {251u, 252u, 255u}) {
    const std::string path = dir.File(std::string(length - 4, 'n') + ".bpl");
    ASSERT_TRUE(SavePlaylist(rows, path)) << length;
    PlaylistRows loaded;
    EXPECT_EQ(LoadPlaylist(loaded, path), 1);
    EXPECT_EQ(loaded.Cell(0, kColumnFilePath), "/a.flac");
  }
  ASSERT_TRUE(WriteFileBytes(dir.File("mine.bpl.tmp"), "user's own"));
  ASSERT_TRUE(SavePlaylist(rows, dir.File("mine.bpl")));
  EXPECT_EQ(ReadFileBytes(dir.File("mine.bpl.tmp")), "user's own");
  // Three long names, mine.bpl and the user's mine.bpl.tmp.
  EXPECT_EQ(testsupport::SortedNamesIn(dir.path()).size(), 5u);
}

TEST(PlaylistFile, SavedFileKeepsTheModeOfTheOneItReplaces) {
  TempDir dir;
  const std::string path = dir.File("private.bpl");
  ASSERT_TRUE(WriteFileBytes(path, "old"));
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(SavePlaylist(PlaylistRows(), path));
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask keeps the permission, set-id and sticky bits and drops the file type, which st_mode
  // also carries.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// glibc builds a locale from its sources into a folder of the test's own, so
// the test does not depend on the locales the machine has generated.
bool UseDecimalCommaLocale(const std::string& folder) {
  const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
  // An exit code other than 0 does not settle it: if the locale's folder exists all the same, it
  // is tried, and setlocale below has the last word.
  if (std::system(command.c_str()) != 0 && !platform::IsFolder(folder + "/de_DE.UTF-8")) return false;
  // Must come before setlocale, since glibc looks in LOCPATH when it loads the locale.
  setenv("LOCPATH", folder.c_str(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(PlaylistFile, VersionReadsTheSameInADecimalCommaLocale) {
  TempDir localeDir;
  if (!UseDecimalCommaLocale(localeDir.path())) GTEST_SKIP() << "no de_DE locale can be built here";
  // Proves that the comma is really in force; under a decimal point the checks below would pass
  // without testing anything.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  // Number parsing that follows the locale would stop at the point and read "0.3" as 0. The
  // answers are stored first and judged once the locale, which holds for the whole process, is
  // back to "C".
  const bool pointAccepted = PlaylistVersionAccepted("0.3");
  const bool commaAccepted = PlaylistVersionAccepted("0,3");
  const bool oldRefused = !PlaylistVersionAccepted("0.25");
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  EXPECT_TRUE(pointAccepted);
  EXPECT_TRUE(commaAccepted);
  EXPECT_TRUE(oldRefused);
}

class AutomaticPlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old folder has to be read before it is replaced, as TearDown restores it from here. The
    // slash is added because TempDir's path is passed on as a folder prefix.
    previous_ = program::SettingsFolder();
    program::SetSettingsFolder(settings_.path() + "/");
  }
  void TearDown() override { program::SetSettingsFolder(previous_); }

  std::string File(const std::string& name) const { return settings_.File(name); }

  TempDir settings_;
  std::string previous_;
};

TEST_F(AutomaticPlaylistTest, KeepsRowsBetweenRuns) {
  EXPECT_EQ(AutomaticPlaylistPath(), File("bransomelle.epl"));
  PlaylistRows first;
  // A first run without a file answers 0, just as a refused file does, but there is nothing to
  // keep, so no backup may appear.
  EXPECT_EQ(LoadAutomaticPlaylist(first), 0);
  EXPECT_FALSE(platform::IsRegularFile(File("bransomelle.epl.bak")));
  AddTrack(first, "/a.flac");
  AddTrack(first, "/b.flac");
  ASSERT_TRUE(SaveAutomaticPlaylist(first));

  PlaylistRows second;
  EXPECT_EQ(LoadAutomaticPlaylist(second), 1);
  ASSERT_EQ(second.RowCount(), 2);
  EXPECT_EQ(second.Cell(1, kColumnFilePath), "/b.flac");
  EXPECT_FALSE(platform::IsRegularFile(File("bransomelle.epl.bak")));
}

// The save at quit runs on a thread of its own: the file is whole once it is
// waited for, and a failure comes back with its reason.
TEST_F(AutomaticPlaylistTest, TheSaveBehindTheShutDownIsWholeOnceWaitedFor) {
  PlaylistRows rows;
  for (int i = 0; i < 3000; ++i) AddTrack(rows, "/track" + std::to_string(i) + ".flac");
  {
    // The rows are moved into the save, so the caller's object is not used again in this test.
    AutomaticPlaylistSave save(std::move(rows));
    EXPECT_EQ(save.Path(), File("bransomelle.epl"));
    std::string reason = "untouched";
    EXPECT_TRUE(save.Finish(&reason));
    // A successful Finish leaves the caller's text alone; the reason is filled in on failure.
    EXPECT_EQ(reason, "untouched");
    EXPECT_TRUE(save.Finish());  // the same answer again
  }
  PlaylistRows next;
  EXPECT_EQ(LoadAutomaticPlaylist(next), 1);
  ASSERT_EQ(next.RowCount(), 3000);
  EXPECT_EQ(next.Cell(2999, kColumnFilePath), "/track2999.flac");

  // A folder under the playlist's own name makes the save fail when it puts the finished file in
  // place, and the error has to travel from the save's thread to Finish.
  ASSERT_EQ(::unlink(File("bransomelle.epl").c_str()), 0);
  ASSERT_EQ(::mkdir(File("bransomelle.epl").c_str(), 0755), 0);
  PlaylistRows more;
  AddTrack(more, "/a.flac");
  AutomaticPlaylistSave failing(std::move(more));
  std::string reason;
  EXPECT_FALSE(failing.Finish(&reason));
  EXPECT_EQ(reason, "Is a directory");
}

TEST_F(AutomaticPlaylistTest, RefusedFileIsKeptBeforeTheNextSave) {
  const std::string older = "<BRANSOMELLE_PLAYLIST 0.2\r\n<PLAYLIST_ITEM 0\r\nTYPE MP3\r\n>\r\n>\r\n";
  ASSERT_TRUE(WriteFileBytes(File("bransomelle.epl"), older));
  PlaylistRows rows;
  std::string keptAs;
  EXPECT_EQ(LoadAutomaticPlaylist(rows, &keptAs), 0);
  EXPECT_EQ(keptAs, File("bransomelle.epl.bak"));
  EXPECT_EQ(rows.RowCount(), 0);
  AddTrack(rows, "/new.flac");
  ASSERT_TRUE(SaveAutomaticPlaylist(rows));
  // The backup must still hold the refused bytes after a new playlist has been saved under the old
  // name.
  EXPECT_EQ(ReadFileBytes(File("bransomelle.epl.bak")), older);
  PlaylistRows again;
  // keptAs still holds the backup's path from the first load, so the check below shows that a load
  // without a backup clears it.
  EXPECT_EQ(LoadAutomaticPlaylist(again, &keptAs), 1);
  EXPECT_EQ(keptAs, "");
  EXPECT_EQ(again.Cell(0, kColumnFilePath), "/new.flac");
}

TEST_F(AutomaticPlaylistTest, EveryPathComesBackAfterARestart) {
  ASSERT_TRUE(SaveAutomaticPlaylist(AwkwardRows()));
  PlaylistRows next;
  EXPECT_EQ(LoadAutomaticPlaylist(next), 1);
  ExpectAwkwardPaths(next);
}

TEST_F(AutomaticPlaylistTest, AByteOrderMarkAtTheStartIsSkipped) {
  PlaylistRows rows;
  AddTrack(rows, "/marked.flac");
  ASSERT_TRUE(SaveAutomaticPlaylist(rows));
  // The file is read while the arguments are evaluated, before WriteFileBytes starts to replace
  // it.
  ASSERT_TRUE(
      WriteFileBytes(File("bransomelle.epl"), "\xEF\xBB\xBF" + ReadFileBytes(File("bransomelle.epl"))));
  PlaylistRows next;
  EXPECT_EQ(LoadAutomaticPlaylist(next), 1);
  ASSERT_EQ(next.RowCount(), 1);
  EXPECT_EQ(next.Cell(0, kColumnFilePath), "/marked.flac");
  EXPECT_FALSE(platform::IsRegularFile(File("bransomelle.epl.bak")));
}

// Each refused start keeps its file under a name of its own: no backup is
// ever written over, whatever else holds the next name.
TEST_F(AutomaticPlaylistTest, EveryRefusedStartLeavesABackupOfItsOwn) {
  const std::string threeRows = "not a playlist, once 3 rows";
  const std::string noRows = "not a playlist either";
  // A folder, not a file, occupies the third name. The three refused starts therefore use .bak,
  // .2.bak and .4.bak: a name counts as taken whatever kind of entry holds it.
  ASSERT_TRUE(platform::MakeFolders(File("bransomelle.epl.3.bak")));
  std::vector<std::string> kept;
  for (const std::string& text : {threeRows, noRows, noRows}) {
    ASSERT_TRUE(WriteFileBytes(File("bransomelle.epl"), text));
    PlaylistRows rows;
    std::string keptAs;
    EXPECT_EQ(LoadAutomaticPlaylist(rows, &keptAs), 0);
    kept.push_back(keptAs);
  }
  EXPECT_EQ(kept, (std::vector<std::string>{File("bransomelle.epl.bak"), File("bransomelle.epl.2.bak"),
                                            File("bransomelle.epl.4.bak")}));
  EXPECT_EQ(ReadFileBytes(File("bransomelle.epl.bak")), threeRows);
  EXPECT_EQ(ReadFileBytes(File("bransomelle.epl.2.bak")), noRows);
  // The refused file was moved to its backup name, not copied, so the next start finds no playlist
  // there.
  EXPECT_FALSE(platform::IsRegularFile(File("bransomelle.epl")));
}

// Playlists kept as links into a synced folder are saved there, the
// automatic one and one the user saves alike; the links stay links.
TEST_F(AutomaticPlaylistTest, SavingThroughALinkKeepsTheLink) {
  TempDir synced;
  PlaylistRows rows;
  AddTrack(rows, "/kept.flac");
  for (const char* name : {"bransomelle.epl", "set.bpl"}) {
    const std::string target = synced.File(name);
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    ASSERT_EQ(::symlink(target.c_str(), File(name).c_str()), 0);
  }
  ASSERT_TRUE(SaveAutomaticPlaylist(rows));
  ASSERT_TRUE(SavePlaylist(rows, File("set.bpl")));
  for (const char* name : {"bransomelle.epl", "set.bpl"}) {
    struct stat info;
    // lstat describes the link itself where stat would follow it. A save that renamed its new file
    // over the link would leave a regular file here.
    ASSERT_EQ(::lstat(File(name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
    PlaylistRows fromTarget;
    // Loads by the target's own path, not through the link, to show that the new contents arrived
    // in the synced folder.
    EXPECT_EQ(LoadPlaylist(fromTarget, synced.File(name)), 1) << name;
    ASSERT_EQ(fromTarget.RowCount(), 1);
    EXPECT_EQ(fromTarget.Cell(0, kColumnFilePath), "/kept.flac");
  }
}

}  // namespace
}  // namespace playlist
