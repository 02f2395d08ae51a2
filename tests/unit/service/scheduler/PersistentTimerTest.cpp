// The persistent timer table and its time helpers: calendar normalisation,
// comparison to the minute, setting, moving, removing, re-arming and
// dispatching timers as user notifications.
#include <gtest/gtest.h>

#include "faults/Faults.h"
#include "notify/UserNotifications.h"
#include "scheduler/AlarmScheduler.h"
#include "support/HandsetFixture.h"
#include "support/SchedulerTestAccess.h"

namespace {

using qvtest::HandsetFixture;

// Checks the calendar helpers and the table that turns due times into user notifications. Time
// builds the inputs and may hold values outside the calendar: a day of -6 is stored in the
// unsigned field as 65530. The table tests run a body inside a handset process, where it drives a
// scheduler through Inside, and copy what they need into captured variables. Expectations placed
// after WithScheduler read those copies, the trace and the handset's notification list, once the
// process has run.
SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second = 0) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    return st;
}

// The weekday counts from Sunday as 0, so 1 January 2027, a Friday, is 5. It stands apart from out
// because Time leaves wDayOfWeek at zero.
struct NormalizeCase {
    SYSTEMTIME in;
    SYSTEMTIME out;
    WORD weekday;
};

TEST(NormalizeSystemTime, CarriesAndBorrowsByTheCalendar) {
    // Two rows worked through: 1530 minutes are 25 hours 30, so 31 December 00:00 becomes 1
    // January 01:30. 11519 minutes are seven whole days (10080) and 1439 minutes, so 5 January
    // becomes the 12th at 23:59. Days count back from day 0, the last day of the month before: 0
    // May is 30 April, so -6 May is 24 April.
    const NormalizeCase cases[] = {
        {Time(2026, 12, 31, 0, 1530), Time(2027, 1, 1, 1, 30), 5},     // minutes into the next year
        {Time(2026, 1, 5, 0, 11519), Time(2026, 1, 12, 23, 59), 1},    // eight days of minutes
        {Time(2024, 3, 0, 9, 0), Time(2024, 2, 29, 9, 0), 4},          // day 0 borrows a leap day
        {Time(2026, 5, -6, 9, 0), Time(2026, 4, 24, 9, 0), 5},         // a lead of seven days back
        {Time(2026, 13, 1, 0, 0), Time(2027, 1, 1, 0, 0), 5},          // month 13
        {Time(2026, 0, 15, 0, 0), Time(2025, 12, 15, 0, 0), 1},        // month 0
        {Time(2026, 2, 29, 0, 0), Time(2026, 3, 1, 0, 0), 0},          // no leap day in 2026
        {Time(2100, 2, 29, 0, 0), Time(2100, 3, 1, 0, 0), 1},          // nor in 2100
        {Time(2026, 1, 31, 23, 59, 75), Time(2026, 2, 1, 0, 0, 15), 0},  // seconds carry
    };
    for (const auto& c : cases) {
        SYSTEMTIME st = c.in;
        // A value other than zero, so that the check below proves the helper clears the
        // milliseconds.
        st.wMilliseconds = 123;
        NormalizeSystemTime(st);
        // The casts print a borrowed day as -6 instead of 65530.
        SCOPED_TRACE(testing::Message() << c.in.wYear << "-" << static_cast<int16_t>(c.in.wMonth) << "-"
                                        << static_cast<int16_t>(c.in.wDay));
        EXPECT_EQ(CompareSystemTimeToMinute(st, c.out), 0);
        // Seconds need their own check because the comparison above stops at the minute.
        EXPECT_EQ(st.wSecond, c.out.wSecond);
        EXPECT_EQ(st.wDayOfWeek, c.weekday);
        EXPECT_EQ(st.wMilliseconds, 0);
    }
}

TEST(CompareSystemTimeToMinute, IgnoresSecondsAndWeekdayAndGivesTheFirstDifference) {
    SYSTEMTIME a = Time(2026, 3, 10, 7, 30, 59);
    SYSTEMTIME b = Time(2026, 3, 10, 7, 30, 0);
    // The weekday differs on purpose, as do the seconds; neither may affect the result.
    b.wDayOfWeek = 4;
    EXPECT_EQ(CompareSystemTimeToMinute(a, b), 0);
    EXPECT_EQ(CompareSystemTimeToMinute(Time(2026, 3, 10, 7, 31), a), 1);
    // The result is the difference in the first field that differs, from the year down: months 1
    // and 3 give -2, and the days, which would give +29, are not reached.
    EXPECT_EQ(CompareSystemTimeToMinute(Time(2026, 1, 30, 7, 30), Time(2026, 3, 1, 7, 30)), -2);
    // The year decides with 1, although every later field is smaller in the first time.
    EXPECT_EQ(CompareSystemTimeToMinute(Time(2027, 1, 1, 0, 0), Time(2026, 12, 31, 23, 59)), 1);
}

// A scheduler without its window, so the table can be driven directly.
class TimerTableTest : public HandsetFixture {
protected:
    // Runs body in a process with a scheduler whose timers belong to a plain
    // owner window of that thread. The timers name an executable the handset
    // does not have, so a timer that falls due starts nothing.
    void WithScheduler(std::function<void(CAlarmScheduler&, HWND owner)> body, uint64_t runMs = 0) {
        Program(u"\\Windows\\schedulertest.exe", [body](LPWSTR) {
            WNDCLASSW wc{};
            // The window has no handling of its own, and nothing here dispatches messages, so a
            // posted timer message stays in the queue until the body peeks for it.
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"Owner";
            RegisterClassW(&wc);
            HWND owner = CreateWindowExW(0, u"Owner", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
            CAlarmScheduler scheduler;
            // The notifications name this path as the program to start, so it has to be set before
            // the body sets a timer.
            Inside(scheduler).ModulePath() = u"\\Windows\\Quorvale.exe";
            // The scheduler lives only as long as this call. A body must copy values out of the
            // table and keep no pointer to a record.
            body(scheduler, owner);
            return 0;
        });
        Start(u"\\Windows\\schedulertest.exe");
        // A body that waits needs handset time to pass.
        if (runMs != 0)
            hs.RunFor(runMs);
        else
            hs.RunUntilIdle();
    }
    // An empty list is described by the single line "  none", so a size of one does not by itself
    // mean that something is pending.
    std::vector<std::string> Pending() { return hs.notifications().Describe(); }
};

TEST_F(TimerTableTest, SameMinuteIsSkippedAnotherMinuteModifiesInPlace) {
    HANDLE first = nullptr, second = nullptr;
    size_t countAfter = 0;
    WithScheduler([&](CAlarmScheduler& s, HWND owner) {
        SYSTEMTIME at = Time(2026, 1, 5, 10, 0, 12);
        Inside(s).SetPersistentTimer(TIMER_ID_ALARM, owner, &at);
        first = Inside(s).Timers().at(TIMER_ID_ALARM)->hNotification;
        at.wSecond = 40;
        // Only the seconds changed, from 12 to 40. The table compares to the minute, so this call
        // is skipped and the notification stays at 10:00:12.
        Inside(s).SetPersistentTimer(TIMER_ID_ALARM, owner, &at);
        at.wMinute = 5;
        // The minute now differs, so the pending notification is moved to 10:05:40 through its own
        // handle.
        Inside(s).SetPersistentTimer(TIMER_ID_ALARM, owner, &at);
        second = Inside(s).Timers().at(TIMER_ID_ALARM)->hNotification;
        DWORD n = 0;
        // With no buffer given, the call just reports how many notifications there are.
        CeGetUserNotificationHandles(nullptr, 0, &n);
        countAfter = n;
    });
    // Without this check, two null handles would pass the comparison that follows.
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);  // modified through its handle, not a second one
    EXPECT_EQ(countAfter, 1u);
    EXPECT_TRUE(HasLine("no difference, skipped")) << Output();
    EXPECT_TRUE(HasLine("_SetCeTimerNotification(h=a00004/id=10000000): 2026-1-5 10:5:40")) << Output();
    EXPECT_TRUE(HasLine("::CeGetUserNotification() successed. User Notification a00004 is existed. : 2026-1-5 10:5:40"));
    // The argument is the timer id in decimal: 268435456 is 0x10000000, the id the trace prints in
    // hexadecimal.
    EXPECT_TRUE(HasLine("notify set 0x00a00004 \"AppArgTimer:268435456\" 2026-01-05 10:00:12"));
}

TEST_F(TimerTableTest, AbsoluteTimeOverflowingTheYearIsNormalised) {
    SYSTEMTIME due{};
    WithScheduler([&](CAlarmScheduler& s, HWND owner) {
        SYSTEMTIME at = Time(2026, 12, 31, 0, 1530);
        Inside(s).SetPersistentTimer(TIMER_ID_ALARM, owner, &at);
        // The record must hold the normalised time, since later requests are compared with it:
        // 1530 minutes past 31 December 00:00 is kept as 1 January 01:30.
        due = Inside(s).Timers().at(TIMER_ID_ALARM)->stDueTime;
    });
    EXPECT_EQ(CompareSystemTimeToMinute(due, Time(2027, 1, 1, 1, 30)), 0);
    EXPECT_EQ(due.wDayOfWeek, 5);
}

TEST_F(TimerTableTest, ZeroRelativeRequestIsDueNowAndStaysRelative) {
    DWORD relSeconds = 0;
    SYSTEMTIME due{};
    hs.SetLocalTimeQuietly(handset::WallFromParts(2026, 1, 5, 10, 58, 30));
    WithScheduler([&](CAlarmScheduler& s, HWND owner) {
        // A time without a date is a delay from now, and all zeros is a delay of nothing.
        SYSTEMTIME zero{};
        Inside(s).SetPersistentTimer(TIMER_ID_SNOOZE | 0x01000001, owner, &zero);
        relSeconds = Inside(s).Timers().at(TIMER_ID_SNOOZE | 0x01000001)->dwRelSeconds;
        due = Inside(s).Timers().at(TIMER_ID_SNOOZE | 0x01000001)->stDueTime;
    });
    // A value above zero marks the timer as relative, so a zero delay is recorded as one second.
    // The due time is still 10:58:30, without that second added.
    EXPECT_EQ(relSeconds, 1u);
    EXPECT_EQ(CompareSystemTimeToMinute(due, Time(2026, 1, 5, 10, 58)), 0);
    EXPECT_EQ(due.wSecond, 30);
}

TEST_F(TimerTableTest, ClockChangeRearmsOnlyPendingRelativeTimersForTheirFullDelay) {
    SYSTEMTIME snoozeDue{}, firedDue{}, alarmDue{};
    hs.SetLocalTimeQuietly(handset::WallFromParts(2026, 1, 5, 10, 58, 30));
    WithScheduler([&](CAlarmScheduler& s, HWND owner) {
        SYSTEMTIME fiveMinutes{};
        fiveMinutes.wMinute = 5;
        // Five minutes from 10:58:30 makes this timer due at 11:03:30.
        Inside(s).SetPersistentTimer(0x21000001, owner, &fiveMinutes);
        Inside(s).SetPersistentTimer(0x21000002, owner, &fiveMinutes);
        Inside(s).OnDispatchPersistentTimer(0x21000002);  // fired: nothing pending any more
        SYSTEMTIME at = Time(2026, 1, 6, 7, 0);
        Inside(s).SetPersistentTimer(TIMER_ID_ALARM, owner, &at);
        EXPECT_EQ(CompareSystemTimeToMinute(Inside(s).Timers().at(0x21000001)->stDueTime, Time(2026, 1, 5, 11, 3)), 0);
        // The user sets the clock back to 09:00:00.
        handset::Current().SetLocalTimeQuietly(handset::WallFromParts(2026, 1, 5, 9, 0, 0));
        // The full five minutes start again from the new clock: 09:00:00 gives 09:05:00. Keeping
        // the old due time would hold the snooze back for more than two hours.
        Inside(s).ResetRelativeTimers();
        snoozeDue = Inside(s).Timers().at(0x21000001)->stDueTime;
        firedDue = Inside(s).Timers().at(0x21000002)->stDueTime;
        alarmDue = Inside(s).Timers().at(TIMER_ID_ALARM)->stDueTime;
    });
    EXPECT_EQ(CompareSystemTimeToMinute(snoozeDue, Time(2026, 1, 5, 9, 5)), 0);
    EXPECT_EQ(snoozeDue.wSecond, 0);
    // The fired timer keeps its old due time. Setting it again would ring an alert that has
    // already been delivered.
    EXPECT_EQ(CompareSystemTimeToMinute(firedDue, Time(2026, 1, 5, 11, 3)), 0);  // not re-armed
    EXPECT_EQ(CompareSystemTimeToMinute(alarmDue, Time(2026, 1, 6, 7, 0)), 0);   // absolute: untouched
    EXPECT_TRUE(HasLine("_ResetRelativeTimers begins"));
    EXPECT_TRUE(HasLine("_ResetRelativeTimers finished"));
}

TEST_F(TimerTableTest, DispatchPostsToTheOwnerAndKeepsTheRecordIdle) {
    UINT message = 0;
    WPARAM id = 0;
    bool stillThere = false;
    // Starts as something other than null, so that null at the end shows the dispatch cleared the
    // handle.
    HANDLE pending = reinterpret_cast<HANDLE>(1);
    WithScheduler([&](CAlarmScheduler& s, HWND owner) {
        SYSTEMTIME at = Time(2026, 1, 6, 7, 0);
        Inside(s).SetPersistentTimer(TIMER_ID_MDAY, owner, &at);
        Inside(s).OnDispatchPersistentTimer(TIMER_ID_MDAY);
        Inside(s).OnDispatchPersistentTimer(0x12345);
        MSG msg{};
        // The dispatch posts to the owner instead of calling it, so the message has to be taken
        // from this thread's queue.
        if (PeekMessageW(&msg, owner, 0, 0, PM_REMOVE)) {
            message = msg.message;
            id = msg.wParam;
        }
        stillThere = Inside(s).Timers().count(TIMER_ID_MDAY) == 1;
        pending = Inside(s).Timers().at(TIMER_ID_MDAY)->hNotification;
        // A null time removes the timer. The dispatch has already dropped the handle, so no
        // notification is left to clear.
        Inside(s).SetPersistentTimer(TIMER_ID_MDAY, nullptr, nullptr);  // fired: removed without a clear
        Inside(s).SetPersistentTimer(0x7777, nullptr, nullptr);          // unknown: nothing
    });
    EXPECT_EQ(message, static_cast<UINT>(WM_PERSISTENT_TIMER));
    EXPECT_EQ(id, TIMER_ID_MDAY);
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(pending, nullptr);
    EXPECT_TRUE(HasLine("_OnDispatchPersistentTimer called with invalid id=12345"));
    EXPECT_TRUE(HasLine("_SetPersistentTimer(30000000): removed"));
    EXPECT_FALSE(HasLine("_SetPersistentTimer(7777)"));
}

TEST_F(TimerTableTest, DispatchClearsANotificationStillPendingBeforeForgettingIt) {
    // Started by someone other than the system at 06:00: the 07:00
    // notification is still pending and must not be left beside the next one.
    std::vector<std::string> pendingAfterRearm;
    // The clock stands an hour before the due time, so the dispatch below comes while the
    // notification is still pending.
    hs.SetLocalTimeQuietly(handset::WallFromParts(2026, 1, 5, 6, 0, 0));
    WithScheduler([&](CAlarmScheduler& s, HWND owner) {
        SYSTEMTIME at = Time(2026, 1, 5, 7, 0);
        Inside(s).SetPersistentTimer(TIMER_ID_ALARM, owner, &at);
        Inside(s).OnDispatchPersistentTimer(TIMER_ID_ALARM);
        // The same time is not skipped here, because the dispatch left the record without a
        // notification; a new one is registered.
        Inside(s).SetPersistentTimer(TIMER_ID_ALARM, owner, &at);
        pendingAfterRearm = handset::Current().notifications().Describe();
    });
    EXPECT_TRUE(HasLine("[QV][A/I] _OnDispatchPersistentTimer(10000000): pending notification a00004 cleared"))
        << Output();
    EXPECT_TRUE(HasLine("notify clear 0x00a00004"));
    ASSERT_EQ(pendingAfterRearm.size(), 1u);
    // The size alone would also fit the "  none" line, so the text must show the alarm's own
    // timer.
    EXPECT_NE(pendingAfterRearm[0].find("\"AppArgTimer:268435456\""), std::string::npos) << pendingAfterRearm[0];
}

TEST_F(TimerTableTest, DispatchOfANotificationTheSystemUsedUpClearsNothing) {
    hs.SetLocalTimeQuietly(handset::WallFromParts(2026, 1, 5, 6, 59, 0));
    WithScheduler([&](CAlarmScheduler& s, HWND owner) {
        SYSTEMTIME at = Time(2026, 1, 5, 7, 0);
        Inside(s).SetPersistentTimer(TIMER_ID_ALARM, owner, &at);
        // From 06:59:00 this sleeps to 07:00:01, just past the due time. The run time given to
        // WithScheduler has to be longer than the sleep, or the dispatch would not be reached.
        Sleep(61000);  // the system runs the notification and forgets it
        Inside(s).OnDispatchPersistentTimer(TIMER_ID_ALARM);
    }, 70000);
    EXPECT_TRUE(Pending() == std::vector<std::string>{"  none"}) << Output();
    EXPECT_FALSE(HasLine("notify clear")) << Output();
    EXPECT_FALSE(HasLine("pending notification")) << Output();
}

TEST_F(TimerTableTest, RefusedNotificationIsRetriedAsANewOneNextTime) {
    HANDLE afterRefusal = reinterpret_cast<HANDLE>(1), afterRetry = nullptr;
    WithScheduler([&](CAlarmScheduler& s, HWND owner) {
        SYSTEMTIME at = Time(2026, 1, 6, 7, 0);
        // One refusal is armed, so the first request fails and the second goes through.
        handset::Current().faults().Arm("CeSetUserNotificationEx", 1);
        Inside(s).SetPersistentTimer(TIMER_ID_ALARM, owner, &at);
        afterRefusal = Inside(s).Timers().at(TIMER_ID_ALARM)->hNotification;
        // A null handle must override the "same minute" skip; otherwise a refused timer asked for
        // again at the same time would stay unset.
        Inside(s).SetPersistentTimer(TIMER_ID_ALARM, owner, &at);  // same time, but nothing is pending
        afterRetry = Inside(s).Timers().at(TIMER_ID_ALARM)->hNotification;
    });
    EXPECT_EQ(afterRefusal, nullptr);
    EXPECT_NE(afterRetry, nullptr);
    EXPECT_TRUE(HasLine("[QV][A/E] ######### ERROR #########"));
    EXPECT_TRUE(HasLine("[QV][A/E] CeSetUserNotificationEx() failed."));
    EXPECT_FALSE(HasLine("no difference, skipped"));
}

TEST_F(TimerTableTest, AMoveRefusedTwiceClearsTheNotificationLeftAtTheOldTime) {
    // The move of the pending notification and the new one are both refused:
    // the one left pending would start the program at the old time beside the
    // timer set again later.
    HANDLE afterRefusal = reinterpret_cast<HANDLE>(1);
    std::vector<std::string> pendingAfterRefusal;
    WithScheduler([&](CAlarmScheduler& s, HWND owner) {
        SYSTEMTIME at = Time(2026, 1, 6, 7, 0);
        Inside(s).SetPersistentTimer(TIMER_ID_ALARM, owner, &at);
        // Two refusals are needed: the first meets the move of the existing notification, the
        // second the new one tried in its place.
        handset::Current().faults().Arm("CeSetUserNotificationEx", 2);
        at.wMinute = 30;
        Inside(s).SetPersistentTimer(TIMER_ID_ALARM, owner, &at);
        afterRefusal = Inside(s).Timers().at(TIMER_ID_ALARM)->hNotification;
        pendingAfterRefusal = handset::Current().notifications().Describe();
    });
    // The null handle makes the next request register afresh instead of moving a notification that
    // has been cleared.
    EXPECT_EQ(afterRefusal, nullptr);
    EXPECT_TRUE(pendingAfterRefusal == std::vector<std::string>{"  none"}) << pendingAfterRefusal[0];
    EXPECT_TRUE(HasLine("notify clear 0x00a00004")) << Output();
    EXPECT_TRUE(HasLine("[QV][A/I] _SetCeTimerNotification(h=a00004/id=10000000): refused; the pending notification cleared"));
    EXPECT_TRUE(HasLine("[QV][A/E] CeSetUserNotificationEx() failed."));
}

TEST_F(TimerTableTest, TimeZoneChangeEmptiesTheTableAndClearsWhatItHeld) {
    size_t tableAfter = 1;
    WithScheduler([&](CAlarmScheduler& s, HWND owner) {
        SYSTEMTIME fiveMinutes{};
        fiveMinutes.wMinute = 5;
        // One relative and one absolute timer, to show that a time zone change drops both kinds;
        // they are the two counted in the trace line.
        Inside(s).SetPersistentTimer(0x21000001, owner, &fiveMinutes);
        SYSTEMTIME at = Time(2026, 1, 6, 7, 0);
        Inside(s).SetPersistentTimer(TIMER_ID_ALARM, owner, &at);
        Inside(s).OnSystemTimeZoneChanged();
        tableAfter = Inside(s).Timers().size();
    });
    EXPECT_EQ(tableAfter, 0u);
    EXPECT_TRUE(HasLine("[QV][A/I] 2 garbages cleared")) << Output();
    // Only the three event registrations made afresh are left.
    const std::vector<std::string> left = Pending();
    EXPECT_EQ(left.size(), 3u);
    // No line may carry a timer argument: a notification left behind would start the program for a
    // timer the table no longer holds.
    for (const auto& line : left) EXPECT_EQ(line.find("AppArgTimer:"), std::string::npos) << line;
}

}  // namespace
