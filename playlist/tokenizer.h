#pragma once
// Splits one line of the line format into tokens, in place: tokens are
// separated by blanks and tabs, a token starting with "#" or ";" begins a
// comment that runs to the end of the line, and a token starting with a double
// quote, a single quote or a back quote runs to the next occurrence of that
// same character. There are no escapes. The same tokenizer splits the command
// line and the supported-extension list.
//
// Lines shorter than kTokenizerInlineLineBytes with at most
// kTokenizerInlineTokens tokens are handled without any allocation; longer
// lines and more tokens use heap arrays that stay allocated for later lines.
// One tokenizer is used by one thread at a time.
#include <cstdint>
#include <string_view>

#include "pluginhost/heap_buf.h"

namespace playlist {

inline constexpr int kTokenizerInlineTokens = 64;
inline constexpr int kTokenizerInlineLineBytes = 2048;

class Tokenizer {
 public:
  Tokenizer() = default;
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // Tokens found by the last TokenizeLine; 0 after a failure.
  int TokenCount() const { return tokenCount_; }
  // Token i of the last parsed line, or "" past the last token, so a missing
  // token always reads as an empty text. Valid until the next parse.
  const char* Token(int i) const { return i >= 0 && i < tokenCount_ ? tokens_[i] : ""; }

 private:
  friend char* TokenizerCopyLine(Tokenizer& tokenizer, std::string_view text);
  friend int TokenizeLine(Tokenizer& tokenizer, char* line);
  bool AddToken(char* token) {
    // Every parse starts on the inline array, so below its size it is in use.
    if (tokenCount_ < kTokenizerInlineTokens) {
      tokens_[tokenCount_++] = token;
      return true;
    }
    return AddTokenPastInlineArray(token);
  }
  bool AddTokenPastInlineArray(char* token);

  HeapBuf heapTokens_{4096};
  int32_t tokenCount_ = 0;
  char** tokens_ = inlineTokens_;
  char* inlineTokens_[kTokenizerInlineTokens] = {};
  HeapBuf lineCopy_{4096};
  char inlineLine_[kTokenizerInlineLineBytes] = {};
};

// Copies the text into the tokenizer's own storage (the inline line when it is
// shorter than kTokenizerInlineLineBytes) and returns the copy, NUL-ended; null
// with the token count set to 0 when the heap copy cannot be made.
char* TokenizerCopyLine(Tokenizer& tokenizer, std::string_view text);

// Parses a line that TokenizerCopyLine returned, writing a NUL at the end of
// every token. 0 when parsed (the token count may be 0); -1 for a null line or
// when the token array cannot grow; -2 when a quoted token is not closed, which
// drops the whole line (token count 0).
int TokenizeLine(Tokenizer& tokenizer, char* line);

// Copies the text and tokenizes the copy, so that a text shared with others
// (the extension list, the command line) is never written into. Returns what
// TokenizeLine returns, or -1 when the copy cannot be made.
int TokenizeText(Tokenizer& tokenizer, std::string_view text);

}  // namespace playlist
