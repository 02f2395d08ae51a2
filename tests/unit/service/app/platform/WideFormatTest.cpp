// Tests of the bounded UTF-16 printf and the small string helpers beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/platform/WideFormat.h"
#include "app/platform/WideString.h"

namespace {

// One formatting result, with the text copied out of the local buffer up to its terminator. The
// buffer starts uninitialised, so this copy relies on the formatter terminating what it writes.
struct Formatted {
    HRESULT hr;
    std::u16string text;
};

// Formats through the va_list form into a buffer roomy enough for every case.
Formatted Format(LPCWSTR pszFormat, ...) {
    WCHAR szBuffer[600];
    va_list args;
    va_start(args, pszFormat);
    // The size is counted in WCHARs, not bytes, and must stay equal to the length of szBuffer.
    const HRESULT hr = StringCchVPrintfW(szBuffer, 600, pszFormat, args);
    va_end(args);
    return {hr, szBuffer};
}

// A case holds the finished result, not the arguments: a table's Format calls have all run before
// ExpectAll checks the first row.
struct FormatCase {
    std::u16string expected;
    Formatted actual;
    const char* call;
};

// The stringized arguments become the trace text, so a failure in a table names the very format
// and values that caused it.
#define FORMAT_CASE(expected, ...) FormatCase{expected, Format(__VA_ARGS__), #__VA_ARGS__}

// S_OK is required of each case, so a text that would be cut short cannot be tested through this
// table; truncation has tests of its own with small buffers.
void ExpectAll(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.actual.hr, S_OK);
        EXPECT_EQ(c.actual.text, c.expected);
    }
}

// These are whole strings with their real mix of conversions, where one argument read at the wrong
// width would shift those after it. 268435456 is 0x10000000, written in decimal as a key name.
TEST(WideFormat, TraceKeyAndBubbleForms) {
    ExpectAll({
        FORMAT_CASE(u"[QV][A/I] ", u"%s[A/I] ", u"[QV]"),
        FORMAT_CASE(u"Notifies WM_DISPATCH_PERSISTENT_TIMER(10000001)",
                    u"Notifies WM_DISPATCH_PERSISTENT_TIMER(%x)", 0x10000001u),
        FORMAT_CASE(u"SHNN_DISMISS : 0x0000002a", u"SHNN_DISMISS : 0x%08x", 0x2Au),
        FORMAT_CASE(u"SHNN_DISMISS : 0xdeadbeef", u"SHNN_DISMISS : 0x%08x", 0xDEADBEEFu),
        FORMAT_CASE(u"_DeleteRegRec() failed : 1018\r\n", u"_DeleteRegRec() failed : %lu\r\n", 1018u),
        FORMAT_CASE(u"2024-3-9 7:5:0", u"%d-%d-%d %d:%d:%d", 2024, 3, 9, 7, 5, 0),
        FORMAT_CASE(u"Software\\Quorvale\\Alarm\\268435456", u"%s\\%ld",
                    u"Software\\Quorvale\\Alarm", 268435456),
        FORMAT_CASE(u"<html><body><p>Wake up</p><p>x</p><p><b>07:30</b></p><body></html>",
                    u"<html><body><p>%s</p>%s<p><b>%s</b></p><body></html>", u"Wake up", u"<p>x</p>",
                    u"07:30"),
        FORMAT_CASE(u"AppArgTimer:4294967295", u"%s%u", u"AppArgTimer:", 0xFFFFFFFFu),
    });
}

// The trailing %d after a 64-bit conversion checks that exactly eight bytes were taken: had %llx
// read only four, the 7 could come out wrong. %p gives upper-case digits without 0x, padded to
// eight.
TEST(WideFormat, IntegerSizesAndBases) {
    ExpectAll({
        FORMAT_CASE(u"-2147483648 2147483647", u"%d %i", INT_MIN, INT_MAX),
        FORMAT_CASE(u"4294967295 deadbeef DEADBEEF", u"%u %x %X", 0xFFFFFFFFu, 0xDEADBEEFu, 0xDEADBEEFu),
        FORMAT_CASE(u"0 0 0", u"%d %u %x", 0, 0u, 0u),
        // 'l' is 32 bits as on the phone: a negative 32-bit argument stays negative.
        FORMAT_CASE(u"-1 4294967295 ffffffff 5", u"%ld %lu %lx %d", -1, 0xFFFFFFFFu, 0xFFFFFFFFu, 5),
        FORMAT_CASE(u"-9223372036854775808 18446744073709551615", u"%lld %llu", LLONG_MIN, ULLONG_MAX),
        FORMAT_CASE(u"123456789abcdef0 7", u"%llx %d", 0x123456789ABCDEF0ull, 7),
        FORMAT_CASE(u"00001234", u"%p", reinterpret_cast<void*>(uintptr_t{0x1234})),
    });
    // Only a 64-bit build can hold this pointer; a 32-bit one would cut the value in the cast and
    // the expected sixteen digits could not appear.
    if (sizeof(void*) == 8) {
        ExpectAll({FORMAT_CASE(u"FEDCBA9876543210", u"%p",
                               reinterpret_cast<void*>(static_cast<uintptr_t>(0xFEDCBA9876543210ull)))});
    }
}

// The sign counts towards the width, so -42 in %05d is "-0042". A '-' flag overrides '0', and so
// does a precision on an integer: %08.3d of 7 pads "007" with spaces. Zero at precision zero
// prints no digits. A negative '*' width means left-aligned at its absolute value, and a negative
// '*' precision counts as none given.
TEST(WideFormat, WidthPrecisionAndFlags) {
    ExpectAll({
        FORMAT_CASE(u"-0042", u"%05d", -42),
        FORMAT_CASE(u"  -42", u"%5d", -42),
        FORMAT_CASE(u"-42  |", u"%-5d|", -42),
        FORMAT_CASE(u"-42  |", u"%-05d|", -42),
        FORMAT_CASE(u"-42", u"%02d", -42),
        FORMAT_CASE(u"07:05", u"%02d:%02d", 7, 5),
        FORMAT_CASE(u"007 -007", u"%.3d %.3d", 7, -7),
        FORMAT_CASE(u"     007", u"%08.3d", 7),
        FORMAT_CASE(u"||   |", u"|%.0d|%3.0d|", 0, 0),
        FORMAT_CASE(u"   7|7   |", u"%*d|%*d|", 4, 7, -4, 7),
        FORMAT_CASE(u"005 5", u"%.*d %.*d", 3, 5, -1, 5),
        FORMAT_CASE(u"0000ABCD", u"%08X", 0xABCDu),
        FORMAT_CASE(u"     abc|abc     |", u"%8s|%-8s|", u"abc", u"abc"),
        FORMAT_CASE(u"ab|abc|  a", u"%.2s|%.*s|%3.1s", u"abcdef", 3, u"abcdef", u"abcdef"),
        FORMAT_CASE(u"(null)", u"%s", static_cast<LPCWSTR>(nullptr)),
        FORMAT_CASE(u"Q\u263A  x", u"%c%c%3c", u'Q', u'\u263A', u'x'),
        FORMAT_CASE(u"caf\u00E9 \U0001F600", u"%s", u"caf\u00E9 \U0001F600"),
    });
}

// A specification cut off by the end of the format is copied as it stands too, so "x%l" and "x%."
// must not read past the terminator. %hd counts as unknown here, unlike in the C library.
TEST(WideFormat, PercentAndUnknownConversionsAreCopied) {
    // An unknown conversion takes no argument, so the ones after it still line up.
    ExpectAll({
        FORMAT_CASE(u"100%", u"100%%"),
        FORMAT_CASE(u"%q 5", u"%q %d", 5),
        FORMAT_CASE(u"%-5q 5", u"%-5q %d", 5),
        FORMAT_CASE(u"%hd 5", u"%hd %d", 5),
        FORMAT_CASE(u"%llq 5", u"%llq %d", 5),
        // Not even a '*' of one (found by the fuzz target "wideformat").
        FORMAT_CASE(u"%*q %.*lls %-*.*llp 5", u"%*q %.*lls %-*.*llp %d", 5),
        FORMAT_CASE(u"50%", u"50%"),
        FORMAT_CASE(u"x%-0", u"x%-0"),
        FORMAT_CASE(u"x%l", u"x%l"),
        FORMAT_CASE(u"x%.", u"x%."),
    });
}

TEST(WideFormat, PrecisionBoundsTheTextRead) {
    // Not terminated: only the characters within the precision may be read.
    const WCHAR unterminated[3] = {u'a', u'b', u'c'};
    // With %.3s the formatter must stop after 'c' without looking for a terminator; a fourth read
    // would be outside the array.
    ExpectAll({
        FORMAT_CASE(u"abc", u"%.3s", unterminated),
        FORMAT_CASE(u"ab", u"%.2s", unterminated),
    });
}

// Every buffer size from 1 to past the full text: the result is the longest
// prefix that fits, terminated, and nothing beyond cchDest is touched.
TEST(WideFormat, TruncatesExactlyAtEveryBufferSize) {
    // The text is 22 characters, so 23 is the first size that returns S_OK. The sizes below it cut
    // inside each kind of field in turn: the string, the zero padding, the trailing spaces and
    // "(null)".
    const std::u16string full = u"ab=-0042|a   |Z:(null)";
    // A value that does not occur in the text, so a stray write into the guard area shows.
    const WCHAR kGuard = 0xBEEF;
    for (size_t cch = 1; cch <= full.size() + 2; ++cch) {
        SCOPED_TRACE(cch);
        std::vector<WCHAR> buffer(cch + 4, kGuard);
        const HRESULT hr = StringCchPrintfW(buffer.data(), cch, u"%s=%05d|%-4x|%c:%s", u"ab", -42, 0xAu,
                                            u'Z', static_cast<LPCWSTR>(nullptr));
        // One place goes to the terminator: a size of 4 keeps "ab=", and a size of 1 keeps nothing
        // but the terminator.
        const size_t cchKept = std::min(cch - 1, full.size());
        EXPECT_EQ(hr, cch > full.size() ? S_OK : STRSAFE_E_INSUFFICIENT_BUFFER);
        EXPECT_EQ(std::u16string(buffer.data(), cchKept), full.substr(0, cchKept));
        EXPECT_EQ(buffer[cchKept], u'\0');
        // The check starts at cch, not just after the terminator, since the formatter may use the
        // whole of the buffer it was given.
        for (size_t i = cch; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kGuard) << "index " << i;
    }
}

// Widths beyond the range of an integer must neither wrap nor make the formatter run on past the
// buffer. The first case fills with leading spaces, so its digit is cut off; the second fills with
// leading zeros. INT_MIN as a '*' width asks for left alignment but has no positive counterpart in
// an int, so plain negation would overflow; the digit comes first and six spaces fill the rest.
TEST(WideFormat, HugeFieldsAreCutToTheBuffer) {
    WCHAR szBuffer[8];
    EXPECT_EQ(StringCchPrintfW(szBuffer, 8, u"%99999999999999999999d", 1), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(szBuffer), u"       ");
    EXPECT_EQ(StringCchPrintfW(szBuffer, 8, u"%.2147483647u", 1u), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(szBuffer), u"0000000");
    EXPECT_EQ(StringCchPrintfW(szBuffer, 8, u"%*d", INT_MIN, 1), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(szBuffer), u"1      ");
}

// A size of zero leaves no room even for a terminator, so the buffer must stay untouched. A
// missing format with a usable buffer still leaves an empty string, so a caller that ignores the
// result does not read old text.
TEST(WideFormat, RejectsMissingBufferOrFormat) {
    WCHAR szBuffer[4] = {u'x', u'y', u'z', u'\0'};
    EXPECT_EQ(StringCchPrintfW(nullptr, 4, u"abc"), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(StringCchPrintfW(szBuffer, 0, u"abc"), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(std::u16string(szBuffer), u"xyz");
    EXPECT_EQ(StringCchPrintfW(szBuffer, 4, nullptr), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(szBuffer[0], u'\0');
}

// Leading ASCII white space is skipped, then one sign is taken, then digits up to the first other
// character. The no-break space and the full-width digit are not accepted. Overflow keeps the low
// 32 bits: 4294967297 is 2^32 + 1 and gives 1.
TEST(WideString, WtolReadsLikeTheCLibrary) {
    const struct {
        const char16_t* text;
        LONG expected;
    } cases[] = {
        {u"268435456", 268435456},
        {u"  -12x", -12},
        {u"abc", 0},
        {u"", 0},
        {u"+7", 7},
        {u"07", 7},
        {u" \t\n\v\f\r5", 5},
        {u"12 34", 12},
        {u"- 5", 0},
        {u"+-5", 0},
        {u"\u00A05", 0},
        {u"\uFF15", 0},
        {u"2147483647", INT32_MAX},
        {u"-2147483648", INT32_MIN},
        {u"4294967297", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
        EXPECT_EQ(_wtol(c.text), c.expected);
    }
    EXPECT_EQ(_wtol(nullptr), 0);
    // Far too long for any integer: must wrap without undefined behaviour.
    (void)_wtol(u"-99999999999999999999999999999999");
}

// Length counts UTF-16 units, so the emoji's surrogate pair makes 1 + 2 = 3. Units compare as
// unsigned values: U+FFFF taken as a signed 16-bit number would be -1 and sort below 'a'.
TEST(WideString, LengthAndCompareTreatNullAsEmpty) {
    EXPECT_EQ(WideLength(nullptr), 0u);
    EXPECT_EQ(WideLength(u""), 0u);
    EXPECT_EQ(WideLength(u"a\U0001F600"), 3u);

    EXPECT_EQ(WideCompare(u"Alarm", u"Alarm"), 0);
    EXPECT_EQ(WideCompare(nullptr, u""), 0);
    EXPECT_EQ(WideCompare(nullptr, nullptr), 0);
    EXPECT_LT(WideCompare(nullptr, u"a"), 0);
    EXPECT_GT(WideCompare(u"a", nullptr), 0);
    EXPECT_LT(WideCompare(u"Alarm", u"Alarm1"), 0);
    EXPECT_GT(WideCompare(u"Alarm1", u"Alarm"), 0);
    EXPECT_GT(WideCompare(u"alarm", u"Alarm"), 0);
    EXPECT_GT(WideCompare(u"\uFFFF", u"a"), 0);
    EXPECT_LT(WideCompare(u"a", u"\uFFFF"), 0);
}

}  // namespace
