/*
 * Writes a value as tokens of the line format and reads it back. One scan of the value records
 * which special bytes it holds, and that decides between a bare token, a quoted one and an escaped
 * one. AppendQuotedToken gives a single token even where that cannot hold the value exactly, while
 * AppendValueTokens then switches to an empty token plus an escaped one. ReadValueTokens undoes
 * that pair, so the two must change together.
 */
#include "playlist/token_quoting.h"

#include <initializer_list>

#include "playlist/tokenizer.h"

namespace playlist {
namespace {

constexpr char kEscapedTokenMark = '%';
constexpr char kHexDigits[] = "0123456789ABCDEF";

// These matter only as the first character, where the tokenizer looks for them; "a#b" can stay
// bare.
bool StartsLikeQuoteOrComment(char c) { return c == '"' || c == '\'' || c == '`' || c == '#' || c == ';'; }

// What a value holds, gathered in one pass over it: every cell of every row
// is scanned when a playlist is written.
enum ValueBytes : unsigned char {
  kHoldsBlank = 1,
  kHoldsLineBreak = 2,
  kHoldsDoubleQuote = 4,
  kHoldsSingleQuote = 8,
  kHoldsBackQuote = 16,
};

// Filled at compile time. Each byte has one class, since Mark overwrites; BytesHeld combines the
// classes of a whole value.
struct ValueByteTable {
  unsigned char byByte[256] = {};
  constexpr ValueByteTable() {
    Mark({' ', '\t'}, kHoldsBlank);
    Mark({'\r', '\n'}, kHoldsLineBreak);
    Mark({'"'}, kHoldsDoubleQuote);
    Mark({'\''}, kHoldsSingleQuote);
    Mark({'`'}, kHoldsBackQuote);
  }
  constexpr void Mark(std::initializer_list<unsigned char> bytes, ValueBytes what) {
    for (const unsigned char byte : bytes) byByte[byte] = what;
  }
};
constexpr ValueByteTable kValueBytes;

unsigned BytesHeld(std::string_view text) {
  unsigned held = 0;
  for (char c : text) held |= kValueBytes.byByte[static_cast<unsigned char>(c)];
  return held;
}

// The empty test comes first because front() needs a character, and because a bare empty token
// would vanish from the line. A quote inside a word needs no quoting: it's stays bare, while it's
// me goes between double quotes.
char QuoteFor(std::string_view text, unsigned held) {
  if (text.empty()) return '"';
  if (!(held & (kHoldsBlank | kHoldsLineBreak)) && !StartsLikeQuoteOrComment(text.front())) return ' ';
  if (!(held & kHoldsDoubleQuote)) return '"';
  if (!(held & kHoldsSingleQuote)) return '\'';
  if (!(held & kHoldsBackQuote)) return '`';
  return '\0';
}

void AppendWithQuote(std::string_view text, char quote, std::string& out) {
  out.clear();
  if (quote == ' ') {
    out.assign(text);
    return;
  }
  out.reserve(text.size() + 2);
  if (quote != '\0') {
    out.push_back(quote);
    out.append(text);
    out.push_back(quote);
    return;
  }
  // A back quote inside would end the token early, so it is replaced.
  out.push_back('`');
  for (char c : text) {
    if (c == '`')
      out.push_back('\'');
    else if (c == '\r' || c == '\n')
      out.push_back(' ');
    else
      out.push_back(c);
  }
  out.push_back('`');
}

// Blanks and tabs would split the token, CR, LF and NUL end its line; the
// other control characters and DEL are escaped so the file stays plain text.
bool NeedsEscape(unsigned char c) { return c <= ' ' || c == 0x7f || c == kEscapedTokenMark; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The leading "%" also keeps a value that starts with a quote or "#" from being read as a quoted
// token or a comment, so those bytes need no escape. The value "a%", LF, "b" becomes %a%25%0Ab.
void AppendEscapedToken(std::string_view text, std::string& out) {
  out.push_back(kEscapedTokenMark);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!NeedsEscape(byte)) {
      out.push_back(c);
      continue;
    }
    out.push_back(kEscapedTokenMark);
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0xf]);
  }
}

// False for a token that is not a well-formed escaped token, or that would
// stand for a NUL, which no cell can hold.
bool ReadEscapedToken(std::string_view token, std::string& value) {
  if (token.empty() || token.front() != kEscapedTokenMark) return false;
  value.clear();
  for (size_t i = 1; i < token.size(); ++i) {
    if (token[i] != kEscapedTokenMark) {
      value.push_back(token[i]);
      continue;
    }
    // Both hex digits must lie inside the token: in "%a%4" the second mark is at 2 and the size is
    // 4, so the token is refused.
    if (i + 2 >= token.size()) return false;
    const int high = HexValue(token[i + 1]);
    const int low = HexValue(token[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
    value.push_back(static_cast<char>(high << 4 | low));
    i += 2;
  }
  return true;
}

}  // namespace

char ChooseQuoteChar(std::string_view text) { return QuoteFor(text, BytesHeld(text)); }

void AppendQuotedToken(std::string_view text, std::string& out) {
  AppendWithQuote(text, ChooseQuoteChar(text), out);
}

void AppendValueTokens(std::string_view text, std::string& out) {
  const unsigned held = BytesHeld(text);
  const char quote = QuoteFor(text, held);
  // The line break needs its own test, since QuoteFor still returns a quote for such a value, and
  // WriteWholeLine would turn the break into a blank.
  if (quote != '\0' && !(held & kHoldsLineBreak)) {
    AppendWithQuote(text, quote, out);
    return;
  }
  // The blank at the end separates the empty token from the escaped one, which is appended after
  // it.
  out.assign("\"\" ");
  AppendEscapedToken(text, out);
}

std::string_view ReadValueTokens(const Tokenizer& tokenizer, int first, std::string& storage) {
  const std::string_view value = tokenizer.Token(first);
  // An empty value is written as the same empty token but with nothing after it, so the token
  // count tells the two forms apart. With first at 1, an escaped value needs at least 3 tokens.
  if (!value.empty() || tokenizer.TokenCount() < first + 2) return value;
  // A malformed escape reads as the empty first token; storage may then hold a partly decoded text
  // that must not be used.
  if (!ReadEscapedToken(tokenizer.Token(first + 1), storage)) return value;
  return storage;
}

}  // namespace playlist
