// How qvsim splits a script line into words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptLexer.h"

namespace qvsim {
namespace {

// Checks how SplitScriptLine cuts a line into words, which lines it refuses and with what message,
// and how RawTextFrom gives back the original text from a given word on. Texts strips the words to
// their text, so the splitting table can compare plain strings; the last test looks at the quoted
// flag and the begin and end offsets that Texts leaves out.
std::vector<std::string> Texts(const std::vector<ScriptWord>& words) {
    std::vector<std::string> texts;
    for (const ScriptWord& w : words) texts.push_back(w.text);
    return texts;
}

struct SplitCase {
    const char* line;
    std::vector<std::string> words;
};

TEST(ScriptLexer, SplitsAsAShellWithDoubleQuotes) {
    // Quotes join onto the text around them, so a"b c"d is one word, and four quotes in a row are
    // two empty pieces of one empty word. A backslash is special only before a quote inside
    // quotes. A # opens a comment only where a word would start: a#b keeps it, and so does
    // ""#glued, where the empty quotes have already begun the word.
    const SplitCase cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"wait 5m", {"wait", "5m"}},
        {"  time\t2026-01-05   09:00  ", {"time", "2026-01-05", "09:00"}},
        {"expect \"Alarm set\"", {"expect", "Alarm set"}},
        {"a\"b c\"d", {"ab cd"}},
        {"reg set HKCU\\Software\\X \"\" sz \"\"", {"reg", "set", "HKCU\\Software\\X", "", "sz", ""}},
        {"\"\"\"\"", {""}},
        {"x \"say \\\"hi\\\"\"", {"x", "say \"hi\""}},
        {"path C:\\dir\\", {"path", "C:\\dir\\"}},
        {"x \"a\\b\"", {"x", "a\\b"}},
        {"x \"tab\tin\"", {"x", "tab\tin"}},
        {"# a comment", {}},
        {"   #indented comment", {}},
        {"wait 5m # five minutes", {"wait", "5m"}},
        {"wait 5m #", {"wait", "5m"}},
        {"a#b c", {"a#b", "c"}},
        {"x \"#not a comment\"", {"x", "#not a comment"}},
        {"x \"\"#glued", {"x", "#glued"}},
        {"sz \"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x94\"", {"sz", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x94"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<ScriptWord> words;
        std::string error;
        ASSERT_TRUE(SplitScriptLine(c.line, &words, &error)) << error;
        EXPECT_EQ(Texts(words), c.words);
    }
}

TEST(ScriptLexer, RefusesMalformedLines) {
    // Columns count from 1. For an open quote the column is that of the quote itself: in `expect
    // "open` the word takes columns 1 to 6, the space 7 and the quote 8.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"expect \"open", "unterminated quote (column 8)"},
        {"x \"a\\\"", "unterminated quote (column 3)"},  // \" inside quotes does not close them
        {"x \"a\"\"", "unterminated quote (column 6)"},
        {"x a\\\"b", "unterminated quote (column 5)"},  // outside quotes \" is a backslash and a quote
        {"x \xC3", "line is not UTF-8 (column 3)"},
        {"x \xC0\xAF", "line is not UTF-8 (column 3)"},          // overlong '/'
        {"x \xED\xA0\x80", "line is not UTF-8 (column 3)"},      // a surrogate
        {"x \xF4\x90\x80\x80", "line is not UTF-8 (column 3)"},  // past U+10FFFF
        {"x \xFF", "line is not UTF-8 (column 3)"},
        {"x\ry", "control character 0x0d in line (column 2)"},
        {"# \x01 even in a comment", "control character 0x01 in line (column 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts with one word in the list, so the check for an empty list below shows that a
        // refused line clears what the caller passed in.
        std::vector<ScriptWord> words(1);
        std::string error;
        EXPECT_FALSE(SplitScriptLine(c.line, &words, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(words.empty());
    }
    std::vector<ScriptWord> words;
    std::string error;
    // The length is given because a plain C string would end at the NUL, which is also why this
    // case cannot stand in the table above.
    EXPECT_FALSE(SplitScriptLine(std::string("x\0y", 3), &words, &error));
    EXPECT_EQ(error, "NUL byte in line (column 2)");
}

TEST(ScriptLexer, MarksQuotedWordsAndKeepsTheirPlace) {
    const std::string line = "start  \"a b\"  AppArgTimer:3   # run";
    std::vector<ScriptWord> words;
    std::string error;
    ASSERT_TRUE(SplitScriptLine(line, &words, &error));
    ASSERT_EQ(words.size(), 3u);
    EXPECT_FALSE(words[0].quoted);
    EXPECT_TRUE(words[1].quoted);
    EXPECT_FALSE(words[2].quoted);
    // begin and end are offsets into the line with the quotes included, end being one past the
    // last character, while the word's text has lost its quotes.
    EXPECT_EQ(line.substr(words[1].begin, words[1].end - words[1].begin), "\"a b\"");

    // The raw text runs to the end of the last word: spacing and quotes between words stay, while
    // the trailing blanks and the comment are cut. An index equal to the number of words is
    // allowed and gives an empty string.
    EXPECT_EQ(RawTextFrom(line, words, 1), "\"a b\"  AppArgTimer:3");
    EXPECT_EQ(RawTextFrom(line, words, 2), "AppArgTimer:3");
    EXPECT_EQ(RawTextFrom(line, words, 3), "");
}

}  // namespace
}  // namespace qvsim
