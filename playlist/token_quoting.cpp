#include "playlist/token_quoting.h"

namespace playlist {
namespace {

bool StartsLikeQuoteOrComment(char c) { return c == '"' || c == '\'' || c == '`' || c == '#' || c == ';'; }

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

}  // namespace playlist
