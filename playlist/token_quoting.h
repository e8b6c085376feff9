#pragma once
// Turns a value into a token of the line format that reads back through
// TokenizeLine as that same value.
#include <string>
#include <string_view>

namespace playlist {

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

}  // namespace playlist
