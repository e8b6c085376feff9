#include "playlist/tokenizer.h"

#include <cstring>
#include <initializer_list>

namespace playlist {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The bytes that end an unquoted token, looked up rather than compared: most
// bytes of a playlist file lie in such tokens.
struct TokenEnds {
  bool byByte[256] = {};
  constexpr TokenEnds() {
    for (const unsigned char end : {'\0', ' ', '\t'}) byByte[end] = true;
  }
};
constexpr TokenEnds kTokenEnds;

char* SkipToTokenEnd(char* p) {
  while (!kTokenEnds.byByte[static_cast<unsigned char>(*p)]) ++p;
  return p;
}
bool IsQuote(char c) { return c == '"' || c == '\'' || c == '`'; }

char* SkipBlanks(char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

}  // namespace

bool Tokenizer::AddTokenPastInlineArray(char* token) {
  const int64_t needed = (static_cast<int64_t>(tokenCount_) + 1) * static_cast<int64_t>(sizeof(char*));
  if (needed > heapTokens_.allocatedBytes || tokens_ != heapTokens_.data) {
    // Keep what the heap array held: Resize may move it, and the inline
    // pointers are copied over the first time the line outgrows them.
    const bool wasInline = tokens_ == inlineTokens_;
    if (needed > INT32_MAX || !heapTokens_.Resize(static_cast<int32_t>(needed))) {
      tokenCount_ = 0;
      return false;
    }
    if (wasInline) std::memcpy(heapTokens_.data, inlineTokens_, sizeof(inlineTokens_));
    tokens_ = static_cast<char**>(heapTokens_.data);
  }
  tokens_[tokenCount_++] = token;
  return true;
}

char* TokenizerCopyLine(Tokenizer& tokenizer, std::string_view text) {
  char* copy = tokenizer.inlineLine_;
  if (text.size() >= static_cast<size_t>(kTokenizerInlineLineBytes)) {
    if (text.size() >= static_cast<size_t>(INT32_MAX) ||
        !tokenizer.lineCopy_.Resize(static_cast<int32_t>(text.size() + 1))) {
      tokenizer.tokenCount_ = 0;
      return nullptr;
    }
    copy = static_cast<char*>(tokenizer.lineCopy_.data);
  }
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

int TokenizeLine(Tokenizer& tokenizer, char* line) {
  tokenizer.tokenCount_ = 0;
  tokenizer.tokens_ = tokenizer.inlineTokens_;
  if (!line) return -1;

  char* p = SkipBlanks(line);
  while (*p) {
    if (*p == '#' || *p == ';') return 0;

    char* token;
    char* end;
    const bool quoted = IsQuote(*p);
    if (quoted) {
      token = p + 1;
      end = std::strchr(token, *p);
      if (!end) end = token + std::strlen(token);
    } else {
      token = p;
      end = SkipToTokenEnd(p);
    }

    const bool atEnd = *end == '\0';
    *end = '\0';
    if (!tokenizer.AddToken(token)) return -1;
    if (atEnd) {
      if (quoted) {
        tokenizer.tokenCount_ = 0;
        return -2;
      }
      return 0;
    }
    // A closing quote ends its token even without a blank after it.
    p = SkipBlanks(end + 1);
  }
  return 0;
}

int TokenizeText(Tokenizer& tokenizer, std::string_view text) {
  char* copy = TokenizerCopyLine(tokenizer, text);
  if (!copy) return -1;
  return TokenizeLine(tokenizer, copy);
}

}  // namespace playlist
