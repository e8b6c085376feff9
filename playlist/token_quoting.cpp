#include "playlist/token_quoting.h"

#include "playlist/tokenizer.h"

namespace playlist {
namespace {

constexpr char kEscapedTokenMark = '%';
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool StartsLikeQuoteOrComment(char c) { return c == '"' || c == '\'' || c == '`' || c == '#' || c == ';'; }

bool QuotedTokenIsExact(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos && ChooseQuoteChar(text) != '\0';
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

char ChooseQuoteChar(std::string_view text) {
  if (text.empty()) return '"';
  bool needsQuotes = StartsLikeQuoteOrComment(text.front());
  bool hasDouble = false, hasSingle = false, hasBack = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') needsQuotes = true;
    hasDouble |= c == '"';
    hasSingle |= c == '\'';
    hasBack |= c == '`';
  }
  if (!needsQuotes) return ' ';
  if (!hasDouble) return '"';
  if (!hasSingle) return '\'';
  if (!hasBack) return '`';
  return '\0';
}

void AppendQuotedToken(std::string_view text, std::string& out) {
  const char quote = ChooseQuoteChar(text);
  out.clear();
  if (quote == ' ') {
    out.assign(text);
    return;
  }
  if (quote != '\0') {
    out.reserve(text.size() + 2);
    out.push_back(quote);
    out.append(text);
    out.push_back(quote);
    return;
  }
  out.reserve(text.size() + 2);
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

void AppendValueTokens(std::string_view text, std::string& out) {
  if (QuotedTokenIsExact(text)) {
    AppendQuotedToken(text, out);
    return;
  }
  out.assign("\"\" ");
  AppendEscapedToken(text, out);
}

std::string_view ReadValueTokens(const Tokenizer& tokenizer, int first, std::string& storage) {
  const std::string_view value = tokenizer.Token(first);
  if (!value.empty() || tokenizer.TokenCount() < first + 2) return value;
  if (!ReadEscapedToken(tokenizer.Token(first + 1), storage)) return value;
  return storage;
}

}  // namespace playlist
