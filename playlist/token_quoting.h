#pragma once
// Turns a value into a token of the line format that reads back through
// TokenizeLine as that same value.
#include <string>
#include <string_view>

namespace playlist {

class Tokenizer;

// The quote character AppendQuotedToken uses: a blank when the value needs no
// quotes, else a double quote, a single quote or a back quote (the first one
// the value does not hold), or NUL when it needs quotes and holds all three.
// A value needs quotes when it is empty, holds a blank, tab, CR or LF, or
// starts with a quote character, "#" or ";".
char ChooseQuoteChar(std::string_view text);

// Sets out to the token form of the text (replacing what out held). A value
// that needs quotes and holds all three quote characters cannot be written
// exactly: it goes between back quotes with its own back quotes turned into
// single quotes and its CR and LF into blanks.
void AppendQuotedToken(std::string_view text, std::string& out);

// Sets out to the tokens that stand for a value on a key line, after the key.
// A value the token form holds exactly is written as AppendQuotedToken writes
// it. One it cannot hold (a CR or LF in it, or all three quote characters
// where quotes are needed; a line never carries a CR or LF) is written as an
// empty token followed by its escaped token: "%", then the value with every
// "%", blank, control character and DEL as "%" and two hex digits. A reader
// that takes the first token alone gets an empty text, which names no file,
// and no key line of the plain form ever has a token after its value.
void AppendValueTokens(std::string_view text, std::string& out);

// The value that the tokens of a key line from `first` on stand for: the
// escaped token's bytes when token first is empty and the next token is a
// well-formed escaped token, else token first ("" when absent). The result
// points into the tokenizer or into storage.
std::string_view ReadValueTokens(const Tokenizer& tokenizer, int first, std::string& storage);

}  // namespace playlist
