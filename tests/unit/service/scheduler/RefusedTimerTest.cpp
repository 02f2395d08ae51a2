// A timer the system refuses to set (its notification refused, and refused
// again as a new one): the scheduler keeps the record and its watch sets it
// again a minute later, or dispatches it just after its time when that comes
// first. Either way the alert rings and the days after it ring as usual.
#include <gtest/gtest.h>

#include "faults/Faults.h"
#include "notify/UserNotifications.h"
#include "unit/service/notifier/AlertFixture.h"

namespace {

using qvtest::AlertFixture;
using Strings = std::vector<std::string>;

struct RefusedCase {
    const char* what;
    bool addedAfterBoot;  // the alarm is added after the fault is armed (its first arming is refused)
    unsigned hour, minute, second;  // when the fault is armed
    unsigned refusals;
    const char* firstRing;   // the time of the first day's bubble
    size_t settingsAgain;    // the watch's "setting it again" lines
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }
};

class RefusedTimerTest : public AlertFixture, public ::testing::WithParamInterface<RefusedCase> {
protected:
    void AddDailyAlarm() {
        Alarm(u"1", u"Daily", {{u"Hour", 7}, {u"Minute", 0}, {u"Repeat", 1}, {u"RepeatMask", 127}, {u"Snooze", 0}});
    }
};

TEST_P(RefusedTimerTest, TheAlarmRingsAndTheScheduleHeals) {
    const RefusedCase& c = GetParam();
    At(2026, 1, 5, 5, 58);
    if (!c.addedAfterBoot) AddDailyAlarm();
    Boot();
    WaitUntil(c.hour, c.minute, c.second);
    hs.faults().Arm("CeSetUserNotificationEx", c.refusals);
    if (c.addedAfterBoot) AddDailyAlarm();
    WaitUntil(7, 1);
    EXPECT_EQ(EventTimes("bubble"), Strings{c.firstRing}) << Output();
    Wait(3ULL * 24 * 60 * 60 * 1000);  // to 07:01 on the 8th
    EXPECT_EQ(Count("CeSetUserNotificationEx() failed."), c.refusals) << Output();
    EXPECT_EQ(Count("was refused; setting it again"), c.settingsAgain);
    EXPECT_EQ(Count("OnFireAlarm: Daily 1"), 4u);
    EXPECT_EQ(CountPending("time 2026-01-09 07:00:00 \"\\Windows\\Quorvale.exe\" \"AppArgTimer:268435456\""), 1u);
    EXPECT_EQ(hs.notifications().Describe().size(), 4u);  // the timer and the three event registrations
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedTimerTest,
    ::testing::Values(
        // The fire sets the next day's timer; set again at 07:01.
        RefusedCase{"the next day's timer", false, 6, 59, 59, 1, "07:00:00", 1},
        // (A new alarm's first timer an hour ahead: LostTimerStartTest.)
        // Too close to its time to set again: dispatched after it.
        RefusedCase{"a new alarm 30 s ahead", true, 6, 59, 30, 1, "07:00:10", 0},
        // Refused until well after its time: dispatched after it, then the
        // next day's timer is set again each minute until the system takes it.
        RefusedCase{"refused a hundred times", true, 6, 58, 0, 100, "07:00:10", 99}));

TEST_F(RefusedTimerTest, AMemorialDayTimerIsSetAgainToo) {
    At(2026, 1, 5, 5, 58);
    Boot();
    WaitUntil(6, 0);
    hs.faults().Arm("CeSetUserNotificationEx", 1);
    MDay(u"1", u"Anniversary",
         {{u"Year", 2026}, {u"Month", 1}, {u"Day", 6}, {u"Hour", 8}, {u"Minute", 0}, {u"Notify", 4}});
    ASSERT_EQ(Count("CeSetUserNotificationEx() failed."), 1u) << Output();
    Wait(24ULL * 60 * 60 * 1000);  // to 06:00 on the 6th
    EXPECT_EQ(Count("Persistent timer 30000000 was refused; setting it again"), 1u) << Output();
    WaitUntil(8, 1);
    EXPECT_EQ(Count("OnFireMDay: Anniversary 1"), 1u) << Output();
}

}  // namespace
