// A start for a due timer that cannot reach the running instance: the
// forwarding start tries its post again, and when the start is lost all the
// same (no mutex, every post refused) the scheduler's watch on the timer
// dispatches it just after its time. Either way that alert rings and the
// days after it ring as usual.
#include <gtest/gtest.h>

#include "faults/Faults.h"
#include "kernel/Calendar.h"
#include "notify/UserNotifications.h"
#include "unit/service/notifier/AlertFixture.h"
#include "windows/WindowManager.h"

namespace {

using qvtest::AlertFixture;
using Strings = std::vector<std::string>;

struct LostStartCase {
    const char* call;
    unsigned failures;
    const char* firstRing;  // the time of the day's first bubble
    friend void PrintTo(const LostStartCase& c, std::ostream* os) { *os << c.call << " x" << c.failures; }
};

class LostTimerStartTest : public AlertFixture, public ::testing::WithParamInterface<LostStartCase> {};

TEST_P(LostTimerStartTest, TheAlertStillRingsAndTheScheduleHeals) {
    const LostStartCase& c = GetParam();
    At(2026, 1, 5, 6, 58);
    Alarm(u"1", u"Daily", {{u"Hour", 7}, {u"Minute", 0}, {u"Repeat", 1}, {u"RepeatMask", 127}, {u"Snooze", 0}});
    Boot();
    WaitUntil(6, 59, 59);
    hs.faults().Arm(c.call, c.failures);
    WaitUntil(7, 1);
    EXPECT_EQ(EventTimes("bubble"), Strings{c.firstRing}) << Output();
    Wait(3ULL * 24 * 60 * 60 * 1000);  // to 07:01 on the 8th
    EXPECT_EQ(Count("OnFireAlarm: Daily 1"), 4u) << Output();
    EXPECT_EQ(CountPending("time 2026-01-09 07:00:00 \"\\Windows\\Quorvale.exe\" \"AppArgTimer:268435456\""), 1u);
    EXPECT_EQ(hs.notifications().Describe().size(), 4u);  // the timer and the three event registrations
}

INSTANTIATE_TEST_SUITE_P(Failures, LostTimerStartTest,
                         ::testing::Values(LostStartCase{"PostMessageW", 1, "07:00:00"},  // the retry delivers it
                                           LostStartCase{"PostMessageW", 5, "07:00:10"},  // every try refused
                                           LostStartCase{"CreateMutexW", 1, "07:00:10"}));

TEST_F(LostTimerStartTest, ARefusedNotificationIsWatchedAllTheSame) {
    // The first alarm of the day is added and the system refuses its timer:
    // nothing would start the program at 07:00, and no change comes to set the
    // timer again. The watch sets it again at 06:01, so it rings on time, and
    // the days after ring as usual (RefusedTimerTest has more of these).
    At(2026, 1, 5, 6, 0);
    Boot();
    hs.faults().Arm("CeSetUserNotificationEx", 1);
    Alarm(u"1", u"Daily", {{u"Hour", 7}, {u"Minute", 0}, {u"Repeat", 1}, {u"RepeatMask", 127}, {u"Snooze", 0}});
    ASSERT_EQ(Count("CeSetUserNotificationEx() failed."), 1u) << Output();
    WaitUntil(7, 1);
    EXPECT_EQ(Count("Persistent timer 10000000 was refused; setting it again"), 1u) << Output();
    EXPECT_EQ(EventTimes("bubble"), Strings{"07:00:00"}) << Output();
    Wait(2ULL * 24 * 60 * 60 * 1000);
    EXPECT_EQ(Count("OnFireAlarm: Daily 1"), 3u) << Output();
}

TEST_F(LostTimerStartTest, TheWatchWaitsForTheWallClockWhenTheClockIsSetBack) {
    // Set back an hour after the timer was armed: the watch's elapsed time
    // runs out an hour early by the wall clock, and it waits on.
    At(2026, 1, 5, 6, 0);
    Alarm(u"1", u"Daily", {{u"Hour", 7}, {u"Minute", 0}, {u"Repeat", 1}, {u"RepeatMask", 127}, {u"Snooze", 0}});
    Boot();
    hs.SetLocalTimeQuietly(handset::WallFromParts(2026, 1, 5, 5, 0, 0));
    Wait(62 * 60 * 1000);  // to 06:02 by the wall clock, past the watch's first end
    EXPECT_EQ(Count("was not dispatched"), 0u) << Output();
    WaitUntil(7, 1);
    EXPECT_EQ(EventTimes("bubble"), Strings{"07:00:00"}) << Output();
    EXPECT_EQ(Count("was not dispatched"), 0u);
}

TEST_F(LostTimerStartTest, AWindowTimerWithAnIdTheSchedulerDoesNotKnowIsIgnored) {
    At(2026, 1, 5, 6, 0);
    Alarm(u"1", u"Daily", {{u"Hour", 7}, {u"Minute", 0}, {u"Repeat", 1}, {u"RepeatMask", 127}, {u"Snooze", 0}});
    Boot();
    WaitUntil(6, 30);
    HWND scheduler = hs.windows().FindWindowByName(u"QVWND:MainClass", u"QVWND:MainWindow");
    ASSERT_NE(scheduler, nullptr);
    const std::string before = Output();
    hs.windows().PostMessage(scheduler, WM_TIMER, 0x77, 0);
    hs.RunUntilIdle();
    EXPECT_EQ(Output(), before);   // nothing logged, nothing set or cleared
    WaitUntil(7, 1);
    EXPECT_EQ(EventTimes("bubble"), Strings{"07:00:00"}) << Output();
}

}  // namespace
