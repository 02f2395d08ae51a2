// The shell's next-alarm indicator: "Next" under System\State\Shell\Alarms
// follows whether any alarm is on, and a value that belongs to someone else
// is left alone.
#include <gtest/gtest.h>

#include "text/HexText.h"
#include "unit/service/catalogue/CatalogueFixture.h"

namespace {

using qvtest::CatalogueFixture;
using qvtest::DwordData;
using qvtest::kAlarmRoot;
using qvtest::StringData;

const std::u16string kShellAlarms = u"System\\State\\Shell\\Alarms";
// The case table stores the address of one of these two arrays, and the checks at its end compare
// addresses; a literal with the same words in a row would not count as the same line.
const char kSetLine[] = "[QV][A/I] Set active alarm flag by Quorvale.exe";
const char kDeleteLine[] = "[QV][A/I] Delete active alarm flag by Quorvale.exe";

class NextAlarmIndicatorTest : public CatalogueFixture {
protected:
    // Loads the alarms and updates the indicator twice: the second run must
    // change nothing. Returns the lines the first run printed.
    std::vector<std::string> UpdateTwice() {
        // The trace keeps growing, so a copy after each run is enough: the two are equal only when
        // the second run printed nothing. Output left from before the call is in both copies and
        // in the result.
        std::vector<std::string> first, second;
        RunInService([&] {
            AlarmSettingList& list = *GetAlarmSettingList();
            list.Load();
            list.UpdateActiveAlarmFlag();
            first = lines;
            list.UpdateActiveAlarmFlag();
            second = lines;
        });
        EXPECT_EQ(second, first) << "a second run changed something:\n" << Output();
        return first;
    }
    // "type hex" of "Next", or "missing".
    std::string Next() {
        // REG_SZ is 1, REG_BINARY 3 and REG_DWORD 4, so eight zero bytes of binary read as "3
        // 0000000000000000".
        DWORD type = 0;
        std::vector<BYTE> data;
        if (!hs.registry().GetValue(HKEY_CURRENT_USER, kShellAlarms, u"Next", &type, &data)) return "missing";
        return std::to_string(type) + " " + handset::HexBytes(data);
    }
};

// With an alarm on, the four-byte rows become binary with their bytes kept: the dword 0x01020304
// is stored as 04 03 02 01, and u"x" with its terminator as 78 00 00 00. The rows of eight bytes
// or more stay as they were. With no alarm on, binary of four bytes, or of eight with a zero half,
// is deleted, while two nonzero halves or a dword are kept.
TEST_F(NextAlarmIndicatorTest, FollowsWhetherAnAlarmIsOn) {
    const std::vector<BYTE> both = {1, 0, 0, 0, 2, 0, 0, 0};
    const std::vector<BYTE> firstHalfOnly = {1, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        bool alarmOn;
        DWORD type;  // REG_NONE: no "Next"
        std::vector<BYTE> data;
        std::string next;  // afterwards
        const char* line;  // the line logged, or null
    } cases[] = {
        {"on, missing", true, REG_NONE, {}, "3 0000000000000000", kSetLine},
        {"on, binary", true, REG_BINARY, both, "3 0100000002000000", nullptr},
        {"on, dword", true, REG_DWORD, DwordData(0x01020304), "3 04030201", kSetLine},
        {"on, text of 4 bytes", true, REG_SZ, StringData(u"x"), "3 78000000", kSetLine},
        {"on, binary of 12 bytes", true, REG_BINARY, std::vector<BYTE>(12, 1), "3 010101010101010101010101", nullptr},
        {"on, text of 10 bytes", true, REG_SZ, StringData(u"abcd"), "1 6100620063006400" "0000", nullptr},
        {"off, zeros", false, REG_BINARY, std::vector<BYTE>(8, 0), "missing", kDeleteLine},
        {"off, both halves", false, REG_BINARY, both, "3 0100000002000000", nullptr},
        {"off, one half", false, REG_BINARY, firstHalfOnly, "missing", kDeleteLine},
        {"off, 4 bytes", false, REG_BINARY, {9, 9, 9, 9}, "missing", kDeleteLine},
        {"off, dword", false, REG_DWORD, DwordData(7), "4 07000000", nullptr},
        {"off, missing", false, REG_NONE, {}, "missing", nullptr},
    };
    for (const Case& c : cases) {
        // The rows share one handset and one trace. Without this reset a set or delete line of an
        // earlier row would be found again, and a leftover "Next" would spoil the rows that start
        // with none.
        lines.clear();
        hs.registry().DeleteKey(HKEY_CURRENT_USER, kAlarmRoot);
        hs.registry().DeleteValue(HKEY_CURRENT_USER, kShellAlarms, u"Next");
        Alarm("1", 7, 0);
        SetDword(kAlarmRoot, "1", u"Use", c.alarmOn ? 1 : 0);
        if (c.type != REG_NONE) {
            ASSERT_EQ(ERROR_SUCCESS, hs.registry().SetValue(HKEY_CURRENT_USER, kShellAlarms, u"Next", c.type, c.data));
        }
        const std::vector<std::string> printed = UpdateTwice();
        EXPECT_EQ(Next(), c.next) << c.what;
        const bool set = std::find(printed.begin(), printed.end(), kSetLine) != printed.end();
        const bool deleted = std::find(printed.begin(), printed.end(), kDeleteLine) != printed.end();
        EXPECT_EQ(set, c.line == kSetLine) << c.what;
        EXPECT_EQ(deleted, c.line == kDeleteLine) << c.what;
    }
}

TEST_F(NextAlarmIndicatorTest, AnAlarmOnWithoutWeekdaysCountsAsOn) {
    // 0x80 leaves the seven low bits clear, so no weekday is chosen; the eight zero bytes show
    // that the alarm still counts.
    Alarm("1", 7, 0, 0x80);
    UpdateTwice();
    EXPECT_EQ(Next(), "3 0000000000000000");
}

TEST_F(NextAlarmIndicatorTest, MissingKeyIsCreatedFirst) {
    Alarm("1", 7, 0);
    UpdateTwice();
    EXPECT_TRUE(HasLine("[QV][A/I] Created 'System\\State\\Shell\\Alarms'")) << Output();
    EXPECT_TRUE(HasLine(kSetLine));
    EXPECT_EQ(Next(), "3 0000000000000000");
}

TEST_F(NextAlarmIndicatorTest, KeyThatCannotBeCreatedIsReported) {
    Alarm("1", 7, 0);
    RunInService([&] {
        GetAlarmSettingList()->Load();
        // Armed after Load, so that the failure falls in the update. With no key there is nowhere
        // to put the value: neither the set line nor "Next" may appear.
        hs.faults().Arm("RegCreateKeyExW", 1);
        GetAlarmSettingList()->UpdateActiveAlarmFlag();
    });
    EXPECT_TRUE(HasLine("[QV][A/E] Fail to create 'System\\State\\Shell\\Alarms'")) << Output();
    EXPECT_FALSE(HasLine(kSetLine));
    EXPECT_EQ(Next(), "missing");
}

}  // namespace
