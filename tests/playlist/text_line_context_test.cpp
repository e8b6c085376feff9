/*
 * Checks how text lines are formatted, written and read back, through files and through memory
 * buffers. Most reading tests feed bytes to a context via ReadFileLines or ReadMemoryLines, which
 * collect each line with its piece flags, so both sources can be held to the same expected list.
 * They differ on purpose in one place: ReadLine returns the rest of an overlong line from a file
 * but drops it from memory. Writers are checked by their exact bytes, including what remains after
 * a failed write, since a failure must stay in force until the context is finished.
 */
#include "playlist/text_line_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "failing_text_output.h"
#include "playlist/file_text_line_context.h"
#include "playlist/memory_text_line_context.h"
#include "playlist/tokenizer.h"
#include "support/temp_dir.h"

namespace playlist {
namespace {

using namespace std::string_literals;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// A line with its piece flags: 0 means whole, and kLineCut and kLineRest combine as bits for a
// middle piece.
struct Line {
  std::string text;
  unsigned piece;
  bool operator==(const Line&) const = default;
};

// LastLinePiece describes the latest ReadLine, so it is asked for before the next read. A nonzero
// result from ReadLine ends the loop.
std::vector<Line> ReadAllLines(TextLineContext& context) {
  std::vector<Line> lines;
  char buffer[kReadTokenLineBytes];
  while (context.ReadLine(buffer, sizeof buffer) == 0) lines.push_back({buffer, context.LastLinePiece()});
  return lines;
}

std::vector<Line> ReadFileLines(const std::string& bytes) {
  // Declared before the context, so the context is destroyed, and its file closed, before the
  // folder goes away.
  TempDir dir;
  const std::string path = dir.File("lines.txt");
  EXPECT_TRUE(WriteFileBytes(path, bytes));
  auto context = OpenTextLineContextForRead(path);
  // ASSERT_TRUE needs a function returning void, so the failure is only recorded here and the
  // return below avoids using a null context.
  EXPECT_TRUE(context);
  return context ? ReadAllLines(*context) : std::vector<Line>{};
}

std::vector<Line> ReadMemoryLines(const std::string& bytes) {
  HeapBuf buffer;
  // With no bytes the buffer stays as constructed, which makes the empty text a case of its own
  // for the reader.
  if (!bytes.empty())
    std::memcpy(buffer.Resize(static_cast<int32_t>(bytes.size())), bytes.data(), bytes.size());
  MemoryTextLineContext context(buffer);
  return ReadAllLines(context);
}

TEST(FormatTextLine, IntegersTextsAndLineBreaks) {
  char line[kFormatTextLineBytes];
  EXPECT_EQ(FormatTextLine(line, "<PLAYLIST_ITEM %d", -42), 18);
  EXPECT_STREQ(line, "<PLAYLIST_ITEM -42");
  FormatTextLine(line, "%d|%d", INT_MIN, INT_MAX);
  EXPECT_STREQ(line, "-2147483648|2147483647");
  // A null text known only at run time: the compiler warns about a literal one.
  const char* absent = std::getenv("BRANSOMELLE_TEST_NO_SUCH_VARIABLE");
  // A null argument for %s is written as empty text; the blank before it stays.
  FormatTextLine(line, "%s %s", "KEY", absent);
  EXPECT_STREQ(line, "KEY ");
  // Each CR or LF becomes one blank, in the format as well as in the arguments, so CR LF gives
  // two. A break left in would split one record into two lines.
  FormatTextLine(line, "a\nb %s", "c\r\nd");
  EXPECT_STREQ(line, "a b c  d");

  const std::string huge(10000, 'x');
  // The result is the length actually stored, unlike snprintf, which would return 10000 here.
  EXPECT_EQ(FormatTextLine(line, "%s", huge.c_str()), kFormatTextLineBytes - 1);
}

TEST(FileTextLineContext, WritesIndentedBlocksWithCrLf) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  int64_t size = 0;
  {
    auto context = OpenTextLineContextForWrite(path);
    ASSERT_TRUE(context);
    // A line starting with "<" indents the lines after it by two blanks, and ">" steps back before
    // it is written, so a block's opening and closing lines align.
    context->WriteLine("<OUTER 1");
    context->WriteLine("<INNER %d", 2);
    context->WriteLine("%s %s", "KEY", "value");
    context->WriteLine(">");
    context->WriteLine(">");
    context->WriteLine(">");  // one close too many writes at indent 0
    EXPECT_TRUE(context->Finish());
    // The size counts indents and line ends too: 10 + 12 + 15 + 5 + 3 + 3 = 48 bytes.
    size = context->OutputSize();
  }
  const std::string expected = "<OUTER 1\r\n  <INNER 2\r\n    KEY value\r\n  >\r\n>\r\n>\r\n";
  EXPECT_EQ(ReadFileBytes(path), expected);
  EXPECT_EQ(size, static_cast<int64_t>(expected.size()));
}

TEST(FileTextLineContext, ShortWriteDropsLaterLines) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  // The first line takes exactly these 12 bytes, 10 of text and 2 for CR LF, so the second write
  // is the first to fall short.
  FileTextLineContext context(testing::FailingOutputOpener(12)(path));
  context.WriteLine("first line");
  EXPECT_FALSE(context.WriteFailed());
  context.WriteLine("second line");
  EXPECT_TRUE(context.WriteFailed());
  // The failure sticks: a later line is dropped even if it might fit, so the file never has a gap
  // in the middle, and Finish still reports the error.
  context.WriteLine("third");
  EXPECT_FALSE(context.Finish());
  EXPECT_EQ(ReadFileBytes(path), "first line\r\n");
}

TEST(FileTextLineContext, FailingCloseIsReported) {
  TempDir dir;
  // The large limit leaves plenty of room for the line, so only the close can fail. Finish has to
  // pass that on, because a close may be the first call to report lost data.
  FileTextLineContext context(testing::FailingOutputOpener(1 << 20, /*closeFails=*/true)(dir.File("x")));
  context.WriteLine("line");
  EXPECT_FALSE(context.Finish());
}

// Hands over the bytes a few at a time, as a reader may.
class TricklingInput final : public TextFileInput {
 public:
  TricklingInput(std::string bytes, size_t step) : bytes_(std::move(bytes)), step_(step) {}
  int Read(void* buffer, int length) override {
    // Capped by the bytes left, so position_ never passes the end and the subtraction cannot wrap;
    // at the end the result is 0, which readers take as end of file.
    const size_t take = std::min({step_, bytes_.size() - position_, static_cast<size_t>(length)});
    std::memcpy(buffer, bytes_.data() + position_, take);
    position_ += take;
    return static_cast<int>(take);
  }

 private:
  std::string bytes_;
  size_t step_;
  size_t position_ = 0;
};

// The mark is dropped only as the first three bytes of the input. A second mark, a mark after a
// blank or on a later line, and an incomplete mark all stay as text.
TEST(FileTextLineContext, SkipsOneByteOrderMarkAtTheVeryStartOnly) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string mark = "\xEF\xBB\xBF";
  const Case cases[] = {
      {mark + "one\r\ntwo", {"one", "two"}},
      {mark, {}},
      {mark + mark + "one", {mark + "one"}},
      {" " + mark + "one", {mark + "one"}},
      {"one\r\n" + mark + "two", {"one", mark + "two"}},
      {"\xEF\xBB", {"\xEF\xBB"}},
      {"\xEF\xBBx\r\n", {"\xEF\xBBx"}},
  };
  for (const Case& c : cases) {
    // Steps of 1 and 2 split the three-byte mark across reads, so the reader must gather it before
    // deciding, and must give back the bytes it held if they turn out to be text.
    for (size_t step : {size_t{1}, size_t{2}, size_t{4096}}) {
      FileTextLineContext shortLines(std::make_unique<TricklingInput>(c.bytes, step));
      std::vector<std::string> lines;
      for (const Line& line : ReadAllLines(shortLines)) lines.push_back(line.text);
      EXPECT_EQ(lines, c.lines) << c.bytes << " by " << step;

      // Reading uses up the input, so the long-line reader gets a fresh context; it has to treat
      // the mark just as ReadLine does.
      FileTextLineContext wholeLines(std::make_unique<TricklingInput>(c.bytes, step));
      lines.clear();
      std::string line;
      while (wholeLines.ReadLongLine(line, kLongestTextLineBytes) == 0) lines.push_back(line);
      EXPECT_EQ(lines, c.lines) << c.bytes << " by " << step;
    }
  }
}

TEST(OpenTextLineContext, MissingFileOrFolderGivesNull) {
  TempDir dir;
  EXPECT_FALSE(OpenTextLineContextForRead(dir.File("absent")));
  EXPECT_FALSE(OpenTextLineContextForWrite(dir.File("no/such/folder/file")));
}

TEST(ReadLine, CrLfAndLfReadTheSameAndBlankLinesAreSkipped) {
  const std::vector<Line> expected = {{"one", 0}, {"two\rtwo", 0}, {"three", 0}};
  // Leading blanks and tabs go, and so does a CR right before the line end, but the CR inside
  // "two\rtwo" is text.
  EXPECT_EQ(ReadFileLines("one\r\n\r\n   two\rtwo\r\n\t\tthree"), expected);
  EXPECT_EQ(ReadFileLines("one\n\n two\rtwo\nthree\n"), expected);
  // In memory a NUL ends a line as LF does. The s suffix keeps the embedded NULs, which a plain
  // literal converted to a string would lose from the first one on.
  EXPECT_EQ(ReadMemoryLines("one\0\0 two\rtwo\r\0three\0"s), expected);
  EXPECT_EQ(ReadMemoryLines("one\n two\rtwo\nthree"), expected);
  EXPECT_TRUE(ReadFileLines("").empty());
  EXPECT_TRUE(ReadMemoryLines("").empty());
}

TEST(ReadLine, LongLineFromFileReturnsItsRestAsTheNextLine) {
  const std::string head(4095, 'a');
  const std::string rest(905, 'b');
  // The three blanks at the cut are skipped as leading blanks of the next read, so the rest starts
  // at its first b.
  const auto lines = ReadFileLines(head + "   " + rest + "\r\nnext\r\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (Line{head, kLineCut}));
  EXPECT_EQ(lines[1], (Line{rest, kLineRest}));
  EXPECT_EQ(lines[2], (Line{"next", kLineWhole}));

  // Two pieces of rest: the middle one is both.
  const auto longer = ReadFileLines(std::string(9000, 'c') + "\nnext");
  ASSERT_EQ(longer.size(), 4u);
  EXPECT_EQ(longer[1].piece, kLineCut | kLineRest);
  // 9000 bytes come as 4095, 4095 and 810, and only the last piece lacks kLineCut.
  EXPECT_EQ(longer[2], (Line{std::string(9000 - 2 * 4095, 'c'), kLineRest}));
  EXPECT_EQ(longer[3], (Line{"next", kLineWhole}));
}

TEST(ReadLine, LongLineFromMemoryLosesItsRest) {
  const std::string head(4095, 'a');
  const auto lines = ReadMemoryLines(head + "bbbb\nnext");
  ASSERT_EQ(lines.size(), 2u);
  // The flag is the only sign that "bbbb" was lost, and reading goes on at the next real line.
  EXPECT_EQ(lines[0], (Line{head, kLineCut}));
  EXPECT_EQ(lines[1], (Line{"next", kLineWhole}));
}

// 4095 bytes plus the terminator fill the buffer exactly. The reader has to look past it before
// calling the line cut: a line end, trailing blanks or the end of the input still mean whole.
TEST(ReadLine, LineThatJustFitsIsWhole) {
  const std::string full(4095, 'a');
  for (const std::string end : {"\r\n", "\n", "  \r\n", ""}) {
    const std::string text = full + end + (end.empty() ? "" : "next");
    const auto fromFile = ReadFileLines(text);
    ASSERT_EQ(fromFile.size(), end.empty() ? 1u : 2u);
    EXPECT_EQ(fromFile[0], (Line{full, kLineWhole}));
    const auto fromMemory = ReadMemoryLines(text);
    ASSERT_EQ(fromMemory.size(), end.empty() ? 1u : 2u);
    EXPECT_EQ(fromMemory[0], (Line{full, kLineWhole}));
  }
}

TEST(ReadTokenLine, SkipsLinesWithoutTokensAndCanSkipLongLines) {
  const std::string text = "\r\n   \r\n# comment\r\nKEY \"open\r\n" + std::string(5000, 'x') + "\r\nA b\r\n";
  TempDir dir;
  const std::string path = dir.File("t.txt");
  ASSERT_TRUE(WriteFileBytes(path, text));
  Tokenizer tokenizer;

  auto split = OpenTextLineContextForRead(path);
  // The blank, comment and unclosed-quote lines yield no tokens and are passed over, so the first
  // hit is the line of 5000 x, which arrives as 4095 and then 905.
  ASSERT_TRUE(ReadTokenLine(*split, tokenizer));
  EXPECT_EQ(std::string(tokenizer.Token(0)).size(), 4095u);
  ASSERT_TRUE(ReadTokenLine(*split, tokenizer));
  EXPECT_EQ(std::string(tokenizer.Token(0)).size(), 905u);
  ASSERT_TRUE(ReadTokenLine(*split, tokenizer));
  EXPECT_STREQ(tokenizer.Token(0), "A");
  EXPECT_FALSE(ReadTokenLine(*split, tokenizer));
  // At the end the tokenizer is emptied, so the tokens of the last line cannot be taken for new
  // ones.
  EXPECT_EQ(tokenizer.TokenCount(), 0);

  auto skip = OpenTextLineContextForRead(path);
  // Skipping drops the rest along with the cut piece; otherwise the 905 bytes would turn up as a
  // line of their own.
  ASSERT_TRUE(ReadTokenLine(*skip, tokenizer, LongLines::kSkip));
  EXPECT_STREQ(tokenizer.Token(1), "b");
  EXPECT_FALSE(ReadTokenLine(*skip, tokenizer, LongLines::kSkip));
}

// The first token of every line ReadWholeTokenLine yields, from a file and
// from memory holding the same bytes.
std::vector<std::string> WholeLineTokens(TextLineContext& context, size_t maxLineBytes) {
  Tokenizer tokenizer;
  std::string line;
  std::vector<std::string> tokens;
  while (ReadWholeTokenLine(context, tokenizer, line, maxLineBytes)) tokens.emplace_back(tokenizer.Token(0));
  return tokens;
}

// The limit counts the bytes after the leading blanks and without the line end, so 10 bytes pass
// at a limit of 10 and 11 do not. An overlong line goes completely: if its tail were read as a
// line, "TYPE evil" could pass for a record.
TEST(ReadWholeTokenLine, ReadsLinesWholeAndDropsOverlongOnesWhole) {
  const std::string big(100000, 'b');  // many of the file's 4096-byte chunks
  struct Case {
    std::string text;
    size_t maxLineBytes;
    std::vector<std::string> tokens;
  } cases[] = {
      {"0123456789\r\n", 10, {"0123456789"}},
      {"  0123456789\r\n", 10, {"0123456789"}},  // leading blanks are not part of the line
      {"01234567890\nnext\n", 10, {"next"}},
      {"0123456789 TYPE evil\nnext", 10, {"next"}},
      {big + "\r\n" + big + " " + big + "\n\"" + big + " x\"", kLongestTextLineBytes, {big, big, big + " x"}},
      {big + "\nshort", big.size() - 1, {"short"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.File("t.txt");
    ASSERT_TRUE(WriteFileBytes(path, c.text));
    auto file = OpenTextLineContextForRead(path);
    EXPECT_EQ(WholeLineTokens(*file, c.maxLineBytes), c.tokens) << c.text.substr(0, 40);
    // The same bytes must give the same tokens from memory, although plain ReadLine treats long
    // lines differently there.
    HeapBuf buffer;
    std::memcpy(buffer.Resize(static_cast<int32_t>(c.text.size())), c.text.data(), c.text.size());
    MemoryTextLineContext memory(buffer);
    EXPECT_EQ(WholeLineTokens(memory, c.maxLineBytes), c.tokens) << c.text.substr(0, 40);
  }
}

TEST(WriteWholeLine, WritesPastTheComposersLimitAndFlattensLineBreaks) {
  TempDir dir;
  const std::string path = dir.File("w.txt");
  // Twice what FormatTextLine can hold, so going through WriteLine would cut it.
  const std::string value(kFormatTextLineBytes * 2, 'v');
  {
    auto context = OpenTextLineContextForWrite(path);
    context->WriteLine("<A");
    context->WriteWholeLine("KEY " + value + "\r\nx");
    context->WriteLine(">");
  }
  // There was no Finish call; leaving the block above destroyed the context, and the file is
  // complete by then. The long line gets the block's indent like any other.
  EXPECT_EQ(ReadFileBytes(path), "<A\r\n  KEY " + value + "  x\r\n>\r\n");
}

TEST(MemoryTextLineContext, LinesEndInNulAndAFailedGrowthEmptiesTheText) {
  HeapBuf text;
  {
    MemoryTextLineContext context(&text);
    context.WriteLine("<A %d", 1);
    context.WriteLine("%s %s", "KEY", "x\r\ny");
    context.WriteLine(">");
    // Each line is followed by one NUL and has no indent: 5 + 9 + 2 = 16 bytes.
    EXPECT_EQ(context.OutputSize(), 16);
  }
  EXPECT_EQ(std::string(static_cast<const char*>(text.Get()), text.GetSize()), "<A 1\0KEY x  y\0>\0"s);
  EXPECT_GE(text.granularity, 262144);

  HeapBuf bounded;
  MemoryTextLineContext limited(&bounded, 10);
  limited.WriteLine("12345");
  // "12345" and its NUL take 6 of the 10 bytes, and this line needs 6 more. The whole text is
  // thrown away, so a caller never finds a partial one.
  limited.WriteLine("67890");
  EXPECT_EQ(limited.OutputSize(), 0);
  EXPECT_EQ(bounded.GetSize(), 0);
  // Two bytes would fit in the emptied buffer, but the failure lasts, or the text would hold only
  // the lines after the gap.
  limited.WriteLine("1");
  EXPECT_EQ(bounded.GetSize(), 0);
}

}  // namespace
}  // namespace playlist
