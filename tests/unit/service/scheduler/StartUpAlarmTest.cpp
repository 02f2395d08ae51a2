// The first alarm evaluation of an instance that no running instance took a
// start from: only a start for the alarm timer's id rings the alarm of the
// start minute, as a fire does, and no start rings one again that an
// instance before it already rang.
#include <gtest/gtest.h>

#include "app/QuorvaleImage.h"
#include "support/TestNames.h"
#include "text/Utf.h"
#include "unit/service/notifier/AlertFixture.h"
#include "windows/WindowManager.h"

namespace {

using qvtest::AlertFixture;

struct StartCase {
    const char16_t* cmdLine;
    bool rings;
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << '"' << handset::ToUtf8(c.cmdLine) << '"'; }
};

class StartUpAlarmTest : public AlertFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUpAlarmTest, OnlyTheAlarmTimerStartRingsTheAlarmOfItsMinute) {
    At(2026, 1, 5, 7, 0);
    Alarm(u"1", u"Daily", {{u"Hour", 7}, {u"Minute", 0}, {u"Repeat", 1}, {u"RepeatMask", 127}, {u"Snooze", 1}});
    Alarm(u"2", u"Later", {{u"Hour", 7}, {u"Minute", 1}});
    hs.StartProgram(QV_EXECUTABLE_PATH, GetParam().cmdLine);
    Wait(30000);
    if (GetParam().rings) {
        EXPECT_EQ(Count("OnFireAlarm: "), 1u) << Output();
        EXPECT_EQ(Count("OnFireAlarm: Daily 1"), 1u);
        EXPECT_EQ(Bubbles(), std::vector<std::string>{"0x01000001 \"Ring\" [Dismiss Snooze] Daily 7:00 AM"});
        EXPECT_EQ(Events("sound ").size(), 1u);
        EXPECT_EQ(Events("notify set", "\"AppArgTimer:553648129\" 2026-01-05 07:01:00").size(), 1u);
    } else {
        EXPECT_EQ(Count("OnFireAlarm"), 0u) << Output();
        EXPECT_EQ(Count("counts as due"), 0u);
    }
    // Whatever the start, the timer goes to the next minute an alarm falls on.
    EXPECT_EQ(Events("notify set", "\"AppArgTimer:268435456\" 2026-01-05 07:01:00").size(), 1u) << Output();
}

INSTANTIATE_TEST_SUITE_P(Starts, StartUpAlarmTest,
                         ::testing::Values(StartCase{u"AppArgTimer:268435456", true},
                                           StartCase{u"AppArgTimer: 268435456", true},  // read as _wtol reads it
                                           StartCase{u"", false},                       // boot
                                           StartCase{u"AppArgCheckRun", false},
                                           StartCase{u"AppArgTimer:805306368", false},  // memorial-day timer
                                           StartCase{u"AppArgTimer:553648129", false},  // a snooze timer
                                           StartCase{u"AppArgTimeChanged", false}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             return qvtest::CaseName(info, handset::ToUtf8(info.param.cmdLine));
                         });

TEST_F(StartUpAlarmTest, AnInstanceClosedAfterTheFireStartsAgainWithoutRingingTwice) {
    At(2026, 1, 5, 7, 0);
    Alarm(u"1", u"Daily", {{u"Hour", 7}, {u"Minute", 0}, {u"Snooze", 0}});
    hs.StartProgram(QV_EXECUTABLE_PATH, u"AppArgTimer:268435456");
    Wait(10000);
    ASSERT_EQ(Count("OnFireAlarm: Daily 1"), 1u) << Output();
    HWND scheduler = hs.windows().FindWindowByName(u"QVWND:MainClass", u"QVWND:MainWindow");
    ASSERT_NE(scheduler, nullptr);
    hs.windows().PostMessage(scheduler, WM_CLOSE, 0, 0);
    Wait(20000);
    EXPECT_EQ(Count("Quorvale.exe AppArgCheckRun"), 1u) << Output();
    EXPECT_EQ(Count("OnFireAlarm: "), 1u) << Output();
}

}  // namespace
