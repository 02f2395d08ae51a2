// The argument forms of qvsim commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Parse.h"

namespace qvsim {
namespace {

// Runs the parsers for durations, dates, times, zones, numbers and hex bytes over tables of
// accepted and refused texts. Each output starts with a value that the expected result differs
// from, so a parser that reports success without writing is caught. For durations, zones, numbers
// and hex bytes the same value also proves that a failed parse leaves the output alone. Error
// texts are part of what is tested, in full or by their opening words.
TEST(Parse, Durations) {
    const struct {
        const char* text;
        uint64_t ms;
    } good[] = {
        {"500ms", 500},
        {"45s", 45000},
        {"5m", 300000},
        {"2h", 7200000},
        {"3d", 259200000},
        {"1h30m", 5400000},
        {"1d2h3m4s5ms", 86400000 + 7200000 + 180000 + 4000 + 5},
        {"0s", 0},
        {"90m", 5400000},  // an amount may exceed the next unit
        {"1m500ms", 60500},
        {"007s", 7000},
        {"9223372036854775807ms", 9223372036854775807ull},
        {"106751991167d7h", 106751991167ull * 86400000 + 7 * 3600000},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        uint64_t ms = 12345;
        std::string error;
        ASSERT_TRUE(ParseDuration(c.text, &ms, &error)) << error;
        EXPECT_EQ(ms, c.ms);
    }

    const struct {
        const char* text;
        // The message depends on where parsing stops. In "5 s" the space stands where a unit
        // belongs, so the unit is unknown; in "1h 30m" it stands where a number should begin. The
        // last entry has more digits than 64 bits can hold, so overflow must be noticed while the
        // digits are read, before any unit is applied.
        const char* error;
    } bad[] = {
        {"", "bad DURATION \"\": empty"},
        {"5", "bad DURATION \"5\": a number needs a unit: ms, s, m, h or d"},
        {"1h30", "bad DURATION \"1h30\": a number needs a unit: ms, s, m, h or d"},
        {"30m1h", "bad DURATION \"30m1h\": units go from largest to smallest, each at most once"},
        {"1m1m", "bad DURATION \"1m1m\": units go from largest to smallest, each at most once"},
        {"1ms1s", "bad DURATION \"1ms1s\": units go from largest to smallest, each at most once"},
        {"5x", "bad DURATION \"5x\": unknown unit (ms, s, m, h or d)"},
        {"5M", "bad DURATION \"5M\": unknown unit (ms, s, m, h or d)"},
        {"ms", "bad DURATION \"ms\": want a number and a unit, as 1h30m"},
        {"-5s", "bad DURATION \"-5s\": want a number and a unit, as 1h30m"},
        {"5 s", "bad DURATION \"5 s\": unknown unit (ms, s, m, h or d)"},
        {"1h 30m", "bad DURATION \"1h 30m\": want a number and a unit, as 1h30m"},
        {"9223372036854775808ms", "bad DURATION \"9223372036854775808ms\": too long"},
        {"106751991168d", "bad DURATION \"106751991168d\": too long"},
        {"106751991167d8h", "bad DURATION \"106751991167d8h\": too long"},  // each part fits, the sum does not
        {"99999999999999999999999s", "bad DURATION \"99999999999999999999999s\": too long"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        uint64_t ms = 12345;
        std::string error;
        EXPECT_FALSE(ParseDuration(c.text, &ms, &error));
        EXPECT_EQ(error, c.error);
        // A failure partway, as in "1h30", must not leave the hour already read in ms.
        EXPECT_EQ(ms, 12345u);
    }
}

// Years run from 1601 to 9999 and the widths are fixed. "+026-01-05" has the right length, so only
// a check that each place holds a digit refuses it.
TEST(Parse, Dates) {
    const struct {
        const char* text;
        bool ok;
        ScriptDate date;
    } cases[] = {
        {"2026-01-05", true, {2026, 1, 5}},
        {"2024-02-29", true, {2024, 2, 29}},
        {"2000-02-29", true, {2000, 2, 29}},
        {"1601-01-01", true, {1601, 1, 1}},
        {"9999-12-31", true, {9999, 12, 31}},
        {"2100-02-29", false, {}},  // not a leap year: divisible by 100, not by 400
        {"2025-02-29", false, {}},
        {"2026-04-31", false, {}},
        {"2026-13-01", false, {}},
        {"2026-00-10", false, {}},
        {"2026-01-00", false, {}},
        {"1600-12-31", false, {}},
        {"2026-1-05", false, {}},
        {"26-01-05", false, {}},
        {"2026/01/05", false, {}},
        {"2026-01-05x", false, {}},
        {"+026-01-05", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptDate date{1, 2, 3};
        std::string error;
        EXPECT_EQ(ParseDate(c.text, &date, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(date.year, c.date.year);
            EXPECT_EQ(date.month, c.date.month);
            EXPECT_EQ(date.day, c.date.day);
        } else {
            // rfind with position 0 can match only at the start, so this tests for a prefix. The
            // reason after it is left open here and checked for two cases below.
            EXPECT_EQ(error.rfind(std::string("bad DATE \"") + c.text + "\": ", 0), 0u) << error;
        }
    }
    std::string error;
    ScriptDate date;
    // This text has the right form but names a day that doesn't exist, so its message differs from
    // the one for a malformed date.
    ParseDate("2100-02-29", &date, &error);
    EXPECT_EQ(error, "bad DATE \"2100-02-29\": no such day");
    ParseDate("2026-1-5", &date, &error);
    EXPECT_EQ(error, "bad DATE \"2026-1-5\": want YYYY-MM-DD");
}

TEST(Parse, TimesOfDay) {
    const struct {
        const char* text;
        bool ok;
        ScriptTime time;
    } cases[] = {
        {"09:00", true, {9, 0, 0}},
        {"00:00", true, {0, 0, 0}},
        {"23:59:59", true, {23, 59, 59}},
        {"07:05:09", true, {7, 5, 9}},
        {"24:00", false, {}},
        {"12:60", false, {}},
        {"12:00:60", false, {}},
        {"9:00", false, {}},
        {"09:0", false, {}},
        {"09:00:", false, {}},
        {"09:00:5", false, {}},
        {"09.00", false, {}},
        {"0900", false, {}},
        {"09:00 ", false, {}},
        {"09:00:00:00", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Seconds start at 3, so "09:00" passes only if the parser itself sets the omitted seconds
        // to 0.
        ScriptTime time{1, 2, 3};
        std::string error;
        EXPECT_EQ(ParseTime(c.text, &time, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(time.hour, c.time.hour);
            EXPECT_EQ(time.minute, c.time.minute);
            EXPECT_EQ(time.second, c.time.second);
        } else {
            EXPECT_EQ(error.rfind(std::string("bad TIME \"") + c.text + "\": ", 0), 0u) << error;
        }
    }
}

// The sign covers hours and minutes together: "-03:30" is -(3 * 60 + 30) = -210, not -150. The
// limit of 14 hours applies to the sum, so "+14:01" is refused although its hour and minute are
// each in range.
TEST(Parse, Zones) {
    const struct {
        const char* text;
        bool ok;
        int minutes;
    } cases[] = {
        {"+00:00", true, 0},   {"-00:00", true, 0},   {"+05:30", true, 330}, {"-03:30", true, -210},
        {"+14:00", true, 840}, {"-14:00", true, -840}, {"+14:01", false, 0}, {"-15:00", false, 0},
        {"+05:60", false, 0},  {"05:30", false, 0},   {"+5:30", false, 0},  {"+0530", false, 0},
        {"+05:30:00", false, 0}, {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int minutes = 999;
        std::string error;
        EXPECT_EQ(ParseZone(c.text, &minutes, &error), c.ok);
        EXPECT_EQ(minutes, c.ok ? c.minutes : 999);
    }
}

// A leading zero does not mean octal, and overflow is judged by value and not by length: twenty
// hex digits are fine when they add up to 1, while 4294967296 is one too many for 32 bits.
TEST(Parse, Numbers) {
    const struct {
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"007", true, 7},
        {"4294967295", true, 0xFFFFFFFFu},
        {"0x0", true, 0},
        {"0x1F", true, 0x1F},
        {"0XfF", true, 0xFF},
        {"0xFFFFFFFF", true, 0xFFFFFFFFu},
        {"0x00000000000000000001", true, 1},  // leading zeros are not overflow
        {"4294967296", false, 0},
        {"0x100000000", false, 0},
        {"99999999999999999999999", false, 0},
        {"0x", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {"12a", false, 0},
        {"0x1g", false, 0},
        {"1.5", false, 0},
        {" 1", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t value = 77;
        std::string error;
        EXPECT_EQ(ParseNumber(c.text, &value, &error), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 77u);
    }
    std::string error;
    uint32_t value;
    ParseNumber("4294967296", &value, &error);
    EXPECT_EQ(error, "bad number \"4294967296\": does not fit in 32 bits");
}

// Empty text is valid and means no bytes, so a successful parse must clear the two old bytes.
// "0x00" has an even length but fails on the "x", as no prefix is accepted.
TEST(Parse, HexBytes) {
    const struct {
        const char* text;
        bool ok;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"", true, {}},
        {"00", true, {0x00}},
        {"00ff10", true, {0x00, 0xFF, 0x10}},
        {"DEADbeef", true, {0xDE, 0xAD, 0xBE, 0xEF}},
        {"0", false, {}},
        {"abc", false, {}},
        {"0g", false, {}},
        {"00 ff", false, {}},
        {"0x00", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint8_t> bytes{9, 9};
        std::string error;
        EXPECT_EQ(ParseHexBytes(c.text, &bytes, &error), c.ok);
        // The parentheses around {9, 9} are needed: braces alone don't stop the macro from
        // splitting its arguments at the comma.
        EXPECT_EQ(bytes, c.ok ? c.bytes : std::vector<uint8_t>({9, 9}));
    }
    std::string error;
    std::vector<uint8_t> bytes;
    ParseHexBytes("abc", &bytes, &error);
    EXPECT_EQ(error, "bad HEX \"abc\": odd number of hex digits");
}

// Both texts are bad on purpose, because only a failing parse has a message to write and so has to
// check for null.
TEST(Parse, ErrorMayBeNull) {
    uint64_t ms;
    EXPECT_FALSE(ParseDuration("5", &ms, nullptr));
    uint32_t value;
    EXPECT_FALSE(ParseNumber("x", &value, nullptr));
}

}  // namespace
}  // namespace qvsim
