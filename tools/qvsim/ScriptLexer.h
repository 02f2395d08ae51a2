// Splits one line of a qvsim script into words, as a shell splits a command
// line that uses double quotes. The Session runs every line it reads through
// it before looking the first word up in the command table.
//
// Rules: words are separated by spaces and tabs; a double-quoted part groups
// text into the word it belongs to (`a"b c"d` is the one word `ab cd`, `""` is
// an empty word); inside double quotes `\"` stands for a quote, and outside of
// that a backslash is an ordinary character, so registry paths need no
// escaping; `#` at the start of a word outside quotes begins a comment that
// runs to the end of the line. A line must be UTF-8 without control
// characters other than tab.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qvsim {

// One word of a script line, and where it stood in the line, so that a
// command can take the text after its name as it was written.
struct ScriptWord {
    std::string text;    // quotes removed, UTF-8
    bool quoted = false; // some part of the word was in double quotes
    size_t begin = 0;    // offset of the word's first character in the line
    size_t end = 0;      // offset one past its last character
};

// Splits line into *words. False, with *error saying what is wrong, for an
// unterminated quote, bytes that are not UTF-8 or a control character.
bool SplitScriptLine(std::string_view line, std::vector<ScriptWord>* words, std::string* error);

// The text of line from words[first] up to the end of the last word, quotes
// and inner spacing as written, comment and outer white space left out;
// empty when first is past the last word.
std::string RawTextFrom(std::string_view line, const std::vector<ScriptWord>& words, size_t first);

}  // namespace qvsim
