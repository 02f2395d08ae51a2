// Tests of the handset's UTF-16 / UTF-8 conversion.
#include <gtest/gtest.h>

#include <string>

#include "text/Utf.h"

namespace {

using handset::FromUtf8;
using handset::ToUtf8;

// The cases sit on both sides of the points where the encoded length grows: U+007F and U+0080 (one
// byte to two), U+07FF and U+0800 (two to three), U+FFFF and U+10000 (three to four).
TEST(Utf, WellFormedTextRoundTrips) {
    // The text with an embedded NUL is built with an explicit length of 3; a plain literal would
    // end at the NUL and test only "a".
    const struct {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"Alarm 07:30", "Alarm 07:30"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {u"\u007F\u0080", "\x7F\xC2\x80"},
        {u"caf\u00E9", "caf\xC3\xA9"},
        {u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\uFFFD\uFFFF", "\xEF\xBF\xBD\xEF\xBF\xBF"},
        {u"\U00010000", "\xF0\x90\x80\x80"},
        {u"x\U0001F600y", "x\xF0\x9F\x98\x80y"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf16));
        EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
        EXPECT_EQ(FromUtf8(c.utf8), c.utf16);
    }
}

// Checked in one direction, since U+FFFD cannot be turned back into the surrogate it replaced. In
// the last case the first D83D stands alone, while the second pairs with DE00: 0x10000 + (0x3D <<
// 10) + 0x200 = 0x1F600.
TEST(Utf, UnpairedSurrogatesBecomeReplacement) {
    const std::string kFffd = "\xEF\xBF\xBD";
    const struct {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {u"a\xD83D", "a" + kFffd},
        {u"\xD83D" u"b", kFffd + "b"},
        {u"\xDE00", kFffd},
        {u"\xDE00\xD83D", kFffd + kFffd},
        {u"\xD83D\xD83D\xDE00", kFffd + "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf16));
        EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
    }
}

// Each maximal piece that cannot be read becomes one U+FFFD, and decoding
// goes on with the byte that broke the sequence.
TEST(Utf, IllFormedUtf8BecomesReplacement) {
    // E0 80 AF gives three replacements because 80 may not follow E0, so no byte joins another; F0
    // 9F 98 gives one because it is a valid start cut short. Literals such as "\xBF" "b" are split
    // so that the hex escape does not swallow the letter.
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"\x80", u"\uFFFD"},
        {"a\xBF" "b", u"a\uFFFDb"},
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},               // overlong '/'
        {"\xC1\xBF", u"\uFFFD\uFFFD"},
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},     // overlong, three bytes
        {"\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},     // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xF5\x80", u"\uFFFD\uFFFD"},
        {"a\xC3", u"a\uFFFD"},                       // cut short at the end
        {"\xE2\x82", u"\uFFFD"},
        {"\xF0\x9F\x98", u"\uFFFD"},
        {"\xE2\x82" "A", u"\uFFFDA"},                // cut short by a new character
        {"\xF0\x9F\xC3\xA9", u"\uFFFD\u00E9"},
        {"\xC3\xC3\xA9", u"\uFFFD\u00E9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf16));
        EXPECT_EQ(FromUtf8(c.utf8), c.utf16);
    }
}

}  // namespace
