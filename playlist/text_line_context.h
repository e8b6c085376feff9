#pragma once
// A source and sink of text lines for the line format: the playlist files
// (FileTextLineContext) and the track clipboard text in memory
// (MemoryTextLineContext) share the syntax and differ only in how a line is
// stored. Contexts have no locks; one thread uses a context at a time.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace playlist {

class Tokenizer;

// Room for one composed line, its NUL included.
inline constexpr int kFormatTextLineBytes = 8192;
// The line buffer ReadTokenLine reads into: a line holds at most 4095 bytes.
inline constexpr int kReadTokenLineBytes = 4096;
// The longest line ReadWholeTokenLine takes. Cells are written whole, so a
// key line is as long as its cell; this bound only keeps a damaged or hostile
// file from making the reader hold gigabytes for one line.
inline constexpr size_t kLongestTextLineBytes = 16 * 1024 * 1024;

// Composes one line into buffer (kFormatTextLineBytes): "%d" takes an int,
// "%s" a text (nothing for null) whose CR and LF become blanks; other format
// characters are copied, a LF becoming a blank. The line is cut at
// kFormatTextLineBytes - 1 bytes. Returns its length.
int FormatTextLine(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
int FormatTextLineV(char* buffer, const char* format, va_list arguments);

// How the line of the last ReadLine relates to the line in the text.
enum LinePiece : unsigned {
  kLineWhole = 0,
  // The line did not fit the caller's buffer and was cut; a file context
  // returns the rest as the next line, a memory context drops it.
  kLineCut = 1,
  // The line is the rest of a line that did not fit.
  kLineRest = 2,
};

class TextLineContext {
 public:
  TextLineContext() = default;
  TextLineContext(const TextLineContext&) = delete;
  TextLineContext& operator=(const TextLineContext&) = delete;
  virtual ~TextLineContext() = default;

  // Composes one line with FormatTextLine and adds it.
  void WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Adds the text as one line, whatever its length; CR and LF in it become
  // blanks, as "%s" makes them.
  void WriteWholeLine(std::string_view text);
  // Copies the next line into buffer, NUL-ended: 0 when a line was returned,
  // -1 at the end of the text. Blank lines and leading blanks are skipped.
  virtual int ReadLine(char* buffer, int size) = 0;
  // Reads the next line whole into line: 0 when a line was returned, -1 at
  // the end. A line longer than maxBytes is passed over to its end, comes
  // back empty and is marked kLineCut: no piece of it is ever read as a line.
  virtual int ReadLongLine(std::string& line, size_t maxBytes) = 0;
  // Bytes produced so far.
  virtual int64_t OutputSize() const = 0;

  // An integer carried for the owner; 0 when made.
  int GetUserValue() const { return userValue_; }
  void SetUserValue(int value) { userValue_ = value; }

  // LinePiece flags of the line the last ReadLine returned.
  unsigned LastLinePiece() const { return lastLinePiece_; }

 protected:
  virtual void AddLine(const char* text, int length) = 0;
  unsigned lastLinePiece_ = kLineWhole;

 private:
  int userValue_ = 0;
};

// What ReadTokenLine does with a line longer than its buffer.
enum class LongLines {
  // Tokenize the pieces as lines of their own.
  kSplit,
  // Skip every piece of it: a value cut short would read as another value
  // (a cut path names another file), and its rest is no line of the text.
  kSkip,
};

// Reads lines into the tokenizer until one yields at least one token (blank
// lines, comment lines and lines with an unclosed quote are passed over).
// False at the end of the text, the tokenizer then holding no tokens.
bool ReadTokenLine(TextLineContext& context, Tokenizer& tokenizer, LongLines longLines = LongLines::kSplit);

// The same over whole lines of up to maxLineBytes, read into line (kept by
// the caller, so that its room serves every line of a text); longer lines
// are skipped whole. This is how the playlist texts are read, so that every
// cell the program writes reads back whole. The tokens point into line.
bool ReadWholeTokenLine(TextLineContext& context, Tokenizer& tokenizer, std::string& line,
                        size_t maxLineBytes = kLongestTextLineBytes);

}  // namespace playlist
