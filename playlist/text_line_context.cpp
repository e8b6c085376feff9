/*
 * Composes lines for a context to store, and reads its lines back as tokens. WriteLine formats
 * into a fixed buffer and WriteWholeLine takes a text of any length; both blank the line breaks in
 * values before calling AddLine, so that a value cannot split its line. The two readers pull lines
 * until one yields tokens, and at the end of the text they tokenize an empty text to drop the
 * tokens of the line before.
 */
#include "playlist/text_line_context.h"

#include <cstring>

#include "playlist/tokenizer.h"

namespace playlist {
namespace {

char Flatten(char c) { return c == '\r' || c == '\n' ? ' ' : c; }

bool HoldsLineBreak(std::string_view text) {
  // Two library scans: find_first_of would test every byte against each one.
  return !text.empty() &&
         (std::memchr(text.data(), '\n', text.size()) || std::memchr(text.data(), '\r', text.size()));
}

}  // namespace

// A "%" followed by anything but "d" or "s" is copied as it stands and takes no argument, so
// widths such as "%5d" would print literally and leave later arguments out of step.
int FormatTextLineV(char* buffer, const char* format, va_list arguments) {
  constexpr int kLimit = kFormatTextLineBytes - 1;
  int length = 0;
  auto put = [&](char c) {
    if (length < kLimit) buffer[length++] = c;
  };
  for (const char* f = format ? format : ""; *f && length < kLimit; ++f) {
    if (f[0] == '%' && f[1] == 'd') {
      char digits[16];
      const int value = va_arg(arguments, int);
      // Built from the unsigned magnitude so the lowest int prints too.
      uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
      // Digits are gathered lowest first and put in reverse: -120 is stored as "021" and printed
      // as "-120".
      int count = 0;
      do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
      } while (magnitude);
      if (value < 0) put('-');
      while (count) put(digits[--count]);
      ++f;
    } else if (f[0] == '%' && f[1] == 's') {
      const char* text = va_arg(arguments, const char*);
      for (const char* t = text ? text : ""; *t && length < kLimit; ++t) put(Flatten(*t));
      ++f;
    } else {
      put(*f == '\n' ? ' ' : *f);
    }
  }
  buffer[length] = '\0';
  return length;
}

int FormatTextLine(char* buffer, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = FormatTextLineV(buffer, format, arguments);
  va_end(arguments);
  return length;
}

void TextLineContext::WriteLine(const char* format, ...) {
  char line[kFormatTextLineBytes];
  va_list arguments;
  va_start(arguments, format);
  const int length = FormatTextLineV(line, format, arguments);
  va_end(arguments);
  AddLine(line, length);
}

void TextLineContext::WriteWholeLine(std::string_view text) {
  if (!HoldsLineBreak(text)) {
    // The view need not end in a NUL, so AddLine has to go by the length.
    AddLine(text.data(), static_cast<int>(text.size()));
    return;
  }
  std::string line(text);
  for (char& c : line) c = Flatten(c);
  AddLine(line.data(), static_cast<int>(line.size()));
}

// A line that fails to tokenize is passed over like a blank one. The next call reuses line, so
// tokens must be used or copied before it.
bool ReadWholeTokenLine(TextLineContext& context, Tokenizer& tokenizer, std::string& line,
                        size_t maxLineBytes) {
  for (;;) {
    if (context.ReadLongLine(line, maxLineBytes) != 0) {
      TokenizeText(tokenizer, "");
      return false;
    }
    if (context.LastLinePiece() != kLineWhole) continue;
    // The line is the caller's own: tokenized where it lies, without a copy.
    if (TokenizeLine(tokenizer, line.data()) == 0 && tokenizer.TokenCount() > 0) return true;
  }
}

bool ReadTokenLine(TextLineContext& context, Tokenizer& tokenizer, LongLines longLines) {
  char line[kReadTokenLineBytes];
  for (;;) {
    if (context.ReadLine(line, sizeof line) != 0) {
      TokenizeText(tokenizer, "");
      return false;
    }
    // A file context hands out a 5000-byte line as a cut piece and a rest; neither is marked
    // whole, so both are skipped.
    if (longLines == LongLines::kSkip && context.LastLinePiece() != kLineWhole) continue;
    // TokenizeText copies the line first, which keeps the tokens valid after this local buffer is
    // gone.
    if (TokenizeText(tokenizer, std::string_view(line, std::strlen(line))) == 0 && tokenizer.TokenCount() > 0)
      return true;
  }
}

}  // namespace playlist
