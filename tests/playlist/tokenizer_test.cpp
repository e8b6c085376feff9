/*
 * Checks how a line is split into tokens and how values are quoted so that they survive that
 * split. The quoting tests are round trips: a value is turned into token text, put after a key,
 * tokenized again and compared with the original. AppendQuotedToken covers plain values, while
 * AppendValueTokens adds an escaped token for those a quoted one cannot hold, and ReadValueTokens
 * undoes both forms.
 */
#include "playlist/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "awkward_paths.h"
#include "playlist/token_quoting.h"

namespace playlist {
namespace {

// Copies the tokens into strings, so that the comparisons look at text and not at pointers.
std::vector<std::string> Tokens(const Tokenizer& tokenizer) {
  std::vector<std::string> tokens;
  for (int i = 0; i < tokenizer.TokenCount(); ++i) tokens.emplace_back(tokenizer.Token(i));
  return tokens;
}

struct TokenizeCase {
  const char* line;
  int result;
  std::vector<std::string> tokens;
};

// Quotes and comment signs count only where a token would start, so "it's" and "a#b" are single
// tokens. A closing quote ends its token even without a blank after it, so "a"'b' gives two. CR
// and bytes from 0x80 up are ordinary characters.
TEST(TokenizeLine, SplitsQuotesAndComments) {
  const TokenizeCase cases[] = {
      {"", 0, {}},
      {" \t  ", 0, {}},
      {"# a comment", 0, {}},
      {"  ; also one", 0, {}},
      {"a\tb  c", 0, {"a", "b", "c"}},
      {"a ;b c", 0, {"a"}},
      {"a#b c;d", 0, {"a#b", "c;d"}},
      {"\"a b\" 'c d' `e f`", 0, {"a b", "c d", "e f"}},
      {"\"a\"'b'", 0, {"a", "b"}},
      {"KEY \"v w\"rest", 0, {"KEY", "v w", "rest"}},
      {"\"\"", 0, {""}},
      {"it's b\"c", 0, {"it's", "b\"c"}},
      {"\"#not a comment\"", 0, {"#not a comment"}},
      {"a\rb", 0, {"a\rb"}},
      {"\xff\xfe x\x80", 0, {"\xff\xfe", "x\x80"}},
      // An unclosed quote drops the whole line, earlier tokens too.
      {"a b \"open", -2, {}},
      {"'", -2, {}},
  };
  for (const auto& c : cases) {
    Tokenizer tokenizer;
    EXPECT_EQ(TokenizeText(tokenizer, c.line), c.result) << c.line;
    EXPECT_EQ(Tokens(tokenizer), c.tokens) << c.line;
  }
}

TEST(TokenizeLine, MissingTokensReadEmptyAndNullLineFails) {
  Tokenizer tokenizer;
  ASSERT_EQ(TokenizeText(tokenizer, "one"), 0);
  // An index out of range gives an empty text rather than null, so callers can read an optional
  // token without checking the count.
  EXPECT_STREQ(tokenizer.Token(1), "");
  EXPECT_STREQ(tokenizer.Token(-1), "");
  EXPECT_EQ(TokenizeLine(tokenizer, nullptr), -1);
  // The failed call also drops "one" from the line before.
  EXPECT_EQ(tokenizer.TokenCount(), 0);
}

TEST(TokenizeLine, LongLinesAndManyTokensThenShortLinesAgain) {
  Tokenizer tokenizer;
  std::string many;
  // 100 tokens in only 390 bytes, so the number of tokens is tested apart from the length of the
  // line.
  for (int i = 0; i < 100; ++i) many += "t" + std::to_string(i) + " ";
  ASSERT_EQ(TokenizeText(tokenizer, many), 0);
  ASSERT_EQ(tokenizer.TokenCount(), 100);
  EXPECT_STREQ(tokenizer.Token(0), "t0");
  EXPECT_STREQ(tokenizer.Token(64), "t64");
  EXPECT_STREQ(tokenizer.Token(99), "t99");

  // Past the inline line and the inline token array at once.
  std::string longLine;
  for (int i = 0; i < 300; ++i) longLine += "word" + std::to_string(i) + "\t";
  // The words add up to 60 + 630 + 1600 = 2290 bytes; this guards the test against a shorter text
  // that would no longer pass the limit.
  ASSERT_GT(longLine.size(), 2048u);
  ASSERT_EQ(TokenizeText(tokenizer, longLine), 0);
  ASSERT_EQ(tokenizer.TokenCount(), 300);
  EXPECT_STREQ(tokenizer.Token(299), "word299");

  // After the large line, a short one must show none of the 300 earlier tokens.
  ASSERT_EQ(TokenizeText(tokenizer, "short line"), 0);
  EXPECT_EQ(Tokens(tokenizer), (std::vector<std::string>{"short", "line"}));
}

// Tokens come back as NUL-terminated texts, and ending ".flac" in place would overwrite the blank
// in the caller's string.
TEST(TokenizeLine, TokenizingTextLeavesItUnchanged) {
  const std::string extensions = ".flac .mp3";
  Tokenizer tokenizer;
  ASSERT_EQ(TokenizeText(tokenizer, extensions), 0);
  EXPECT_EQ(Tokens(tokenizer), (std::vector<std::string>{".flac", ".mp3"}));
  EXPECT_EQ(extensions, ".flac .mp3");
}

// A blank in quote means the value needs no quotes at all.
struct QuoteCase {
  std::string value;
  char quote;
  std::string token;
};

// The double quote is preferred, then the single one, then the backquote, each only if the value
// does not contain it. An empty value needs quotes or it would vanish, as does one with a blank or
// with a comment sign or quote in front; a quote further in does no harm by itself.
TEST(AppendQuotedToken, TokenFormsReadBackAsTheValue) {
  const QuoteCase cases[] = {
      {"", '"', "\"\""},
      {"plain", ' ', "plain"},
      {"it's", ' ', "it's"},
      {"say\"hi\"`x`", ' ', "say\"hi\"`x`"},
      {"a b", '"', "\"a b\""},
      {"tab\there", '"', "\"tab\there\""},
      {"#hash", '"', "\"#hash\""},
      {";semi", '"', "\";semi\""},
      {"'lead", '"', "\"'lead\""},
      {"`lead", '"', "\"`lead\""},
      {"\"lead", '\'', "'\"lead'"},
      {"a \"b\"", '\'', "'a \"b\"'"},
      {"a \"b' c", '`', "`a \"b' c`"},
      {"line\r\nbreak", '"', "\"line\r\nbreak\""},
      {"\xc3\xa9t\xe9 \xff", '"', "\"\xc3\xa9t\xe9 \xff\""},
  };
  Tokenizer tokenizer;
  std::string token;
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseQuoteChar(c.value), c.quote) << c.value;
    AppendQuotedToken(c.value, token);
    EXPECT_EQ(token, c.token) << c.value;
    ASSERT_EQ(TokenizeText(tokenizer, "KEY " + token), 0) << c.value;
    // A count of 2 shows that the value was not split and did not swallow the key.
    ASSERT_EQ(tokenizer.TokenCount(), 2) << c.value;
    EXPECT_EQ(tokenizer.Token(1), c.value);
  }
}

TEST(AppendQuotedToken, AllThreeQuotesComeBackWithSingleQuotes) {
  const std::string value = "a \"b' `c`\nd";
  EXPECT_EQ(ChooseQuoteChar(value), '\0');
  // The old text must be gone afterwards: despite its name, AppendQuotedToken replaces the string.
  std::string token = "previous text";
  AppendQuotedToken(value, token);
  // With no quote character free, the value is changed to fit: its backquotes become single quotes
  // and the line break a blank. What is read back therefore differs from the value.
  EXPECT_EQ(token, "`a \"b' 'c' d`");
  Tokenizer tokenizer;
  ASSERT_EQ(TokenizeText(tokenizer, token), 0);
  ASSERT_EQ(tokenizer.TokenCount(), 1);
  EXPECT_STREQ(tokenizer.Token(0), "a \"b' 'c' d");
}

// Every value comes back byte for byte; a reader that takes the token after
// the key alone, as every reader before the escaped token did, gets the
// plain value or, for a value the plain form cannot hold, an empty text.
TEST(AppendValueTokens, EveryValueReadsBackAndOlderReadersGetNoOtherValue) {
  Tokenizer tokenizer;
  std::string tokens, storage;
  for (const auto& c : playlisttest::AwkwardPaths()) {
    AppendValueTokens(c.path, tokens);
    EXPECT_EQ(tokens, c.tokens) << c.path;
    // The length of 3 puts the NUL in the searched set. Any of these bytes would end the line
    // early for a reader.
    EXPECT_EQ(tokens.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << c.path;
    ASSERT_EQ(TokenizeText(tokenizer, "FILEPATH " + tokens), 0) << c.path;
    EXPECT_EQ(ReadValueTokens(tokenizer, 1, storage), c.path);
    std::string plain;
    AppendQuotedToken(c.path, plain);
    const bool plainIsExact = plain == c.tokens;
    // The plain form is the key and the value; the escaped form is the key, an empty token and the
    // escaped text.
    EXPECT_EQ(tokenizer.TokenCount(), plainIsExact ? 2 : 3) << c.path;
    EXPECT_STREQ(tokenizer.Token(1), plainIsExact ? c.path.c_str() : "") << c.path;
  }
}

// The escaped token starts with "%", followed by text in which "%" and two hex digits of either
// case stand for a byte, so "%a%0Ab" is a, LF, b. One bad escape, a cut one or %00 voids the whole
// value instead of yielding part of it, and a plain token that is not empty always wins.
TEST(ReadValueTokens, OnlyAWellFormedEscapedTokenAfterAnEmptyOneCounts) {
  struct Case {
    const char* line;
    std::string value;
  };
  const Case cases[] = {
      {"KEY \"\" %a%0Ab", "a\nb"},
      {"KEY \"\" %a%0ab extra tokens", "a\nb"},
      {"KEY \"\" %", ""},
      {"KEY value %a%0Ab", "value"},
      {"KEY \"\" a%0Ab", ""},
      {"KEY \"\" %a%0", ""},
      {"KEY \"\" %a%", ""},
      {"KEY \"\" %a%G0", ""},
      {"KEY \"\" %a%00b", ""},
      {"KEY \"\"", ""},
      {"KEY", ""},
  };
  Tokenizer tokenizer;
  std::string storage;
  for (const auto& c : cases) {
    ASSERT_EQ(TokenizeText(tokenizer, c.line), 0) << c.line;
    EXPECT_EQ(ReadValueTokens(tokenizer, 1, storage), c.value) << c.line;
  }
}

}  // namespace
}  // namespace playlist
