// The alarm evaluation: which alarms fire at an evaluation, in what order,
// within which window, and where the one alarm timer goes next.
#include <gtest/gtest.h>

#include "catalogue/AlarmEvaluation.h"
#include "support/SchedulerTestAccess.h"
#include "unit/service/catalogue/CatalogueFixture.h"

namespace {

using qvtest::CatalogueFixture;
using qvtest::DwordData;
using qvtest::EvaluationRig;
using qvtest::kAlarmRoot;
using qvtest::StringData;

// The tests share one order of work: set the clock and the stored alarms, then start a rig inside
// RunInService, evaluate, and take the fires that were posted. Results are copied to locals there
// and checked after the service run has ended. What an evaluation fires depends on the clock and
// on the minute of the evaluation before it, which is why many tests set that minute first.
class AlarmEvaluationTest : public CatalogueFixture {};

// Keeps the order in which the fires were taken, so comparing the numbers checks the order as well
// as the set.
std::vector<DWORD> Ids(const std::vector<AlarmSetting>& fired) {
    std::vector<DWORD> ids;
    for (const AlarmSetting& setting : fired) ids.push_back(setting.m_dwID);
    return ids;
}

// The day of the week stays 0 although the date is a Monday, so this time suits only code that
// looks at the hour and minute.
SYSTEMTIME TimeOfDay(WORD hour, WORD minute) {
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 1;
    st.wDay = 5;
    st.wHour = hour;
    st.wMinute = minute;
    return st;
}

// The difference is the alarm's time minus the current time in minutes: positive is still to come,
// negative is late. Beyond 720 either way a day is added or taken off. 07:00 seen from 20:00 is
// 420 - 1200 = -780, folded to 660; 23:58 seen from 00:02 is 1436, folded to -4. Exactly 720 and
// -720 are left as they are.
TEST(AlarmMinDiffTest, FoldsIntoHalfADayEitherWay) {
    struct Case {
        DWORD hour, minute;
        WORD atHour, atMinute;
        int diff;
    } cases[] = {
        {7, 0, 6, 30, 30},    {7, 0, 7, 5, -5},    {7, 0, 18, 0, -660}, {7, 0, 20, 0, 660},
        {23, 58, 0, 2, -4},   {0, 2, 23, 58, 4},   {12, 0, 0, 0, 720},  {0, 0, 12, 0, -720},
        {0, 1, 12, 0, -719},  {7, 0, 7, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_CalcAlarmMinDiff(c.hour, c.minute, TimeOfDay(c.atHour, c.atMinute)), c.diff)
            << c.hour << ":" << c.minute << " from " << c.atHour << ":" << c.atMinute;
}

TEST_F(AlarmEvaluationTest, FiresInItsMinuteOnceAndNotAgainForTheSameMinute) {
    At(2026, 1, 5, 6, 30);
    Alarm("3", 7, 0);
    std::vector<DWORD> atHalfPast, atSeven, atSevenAgain, afterEdit;
    std::string timerBefore, timerAfter;
    RunInService([&] {
        EvaluationRig rig;
        Inside(rig.scheduler()).CheckAlarms();
        atHalfPast = Ids(rig.TakeFiredAlarms());
        timerBefore = rig.TimerDue(TIMER_ID_ALARM);
        // The step to 07:00 brings the difference from 30 to 0, so the alarm fires and the timer
        // moves on a day. The next evaluation, in the same minute, finds 07:00 already checked.
        SleepUntil(2026, 1, 5, 7, 0);
        Inside(rig.scheduler()).CheckAlarms();
        atSeven = Ids(rig.TakeFiredAlarms());
        timerAfter = rig.TimerDue(TIMER_ID_ALARM);
        Inside(rig.scheduler()).CheckAlarms();
        atSevenAgain = Ids(rig.TakeFiredAlarms());
        // Another alarm edited at 07:02 makes the list be read again.
        SleepUntil(2026, 1, 5, 7, 2);
        // The flag makes the next evaluation read the list from the registry again. At 07:02 the
        // alarm is only two minutes late, within the window, so it is the remembered evaluation at
        // 07:00 and not the window that must keep a freshly read alarm silent.
        Inside(rig.scheduler()).ReloadAlarms() = true;
        Inside(rig.scheduler()).CheckAlarms();
        afterEdit = Ids(rig.TakeFiredAlarms());
    });
    EXPECT_TRUE(atHalfPast.empty());
    EXPECT_EQ(timerBefore, "2026-01-05 07:00");
    EXPECT_EQ(atSeven, std::vector<DWORD>{3});
    EXPECT_EQ(timerAfter, "2026-01-06 07:00");
    EXPECT_TRUE(atSevenAgain.empty());
    EXPECT_TRUE(afterEdit.empty());
    EXPECT_TRUE(HasLine("[QV][A/I] _CalcAlarmMinDiff(7:0, 2026-1-5 6:30:0): diff=30")) << Output();
    // One line for four evaluations: the alarm was triggered once, not triggered again and then
    // dropped on the way.
    EXPECT_EQ(CountLines("[QV][A/I] Triggering alarm: diff=0"), 1u) << Output();
}

// A late alarm fires only if it still lay ahead at the last evaluation, by the folded difference.
// Seen from 18:00 the evening before, 07:00 is -660 and looks past, so a minute late is too late;
// seen from 20:00 it is 660 and fires three minutes late. In its exact minute it fires after
// either. The window includes its fifth minute and not its sixth.
TEST_F(AlarmEvaluationTest, DueInItsMinuteAndUpToFiveMinutesLate) {
    struct Case {
        const char* what;
        DWORD hour, minute, repeatMask;
        int lastDay, lastHour, lastMinute;  // January 2026
        int nowDay, nowHour, nowMinute;
        bool fires;
    } cases[] = {
        {"five minutes late", 7, 0, 0, 5, 6, 30, 5, 7, 5, true},
        {"six minutes late", 7, 0, 0, 5, 6, 30, 5, 7, 6, false},
        {"last evening, exact minute", 7, 0, 0, 4, 18, 0, 5, 7, 0, true},
        {"last evening, a minute late", 7, 0, 0, 4, 18, 0, 5, 7, 1, false},
        {"late evening, folded", 7, 0, 0, 4, 20, 0, 5, 7, 3, true},
        {"across midnight", 23, 58, 0, 4, 23, 0, 5, 0, 2, true},
        // 4 January 2026 is a Sunday; the new day's weekday counts.
        {"across midnight, yesterday's weekday", 23, 58, 0x01, 4, 23, 0, 5, 0, 2, false},
        {"across midnight, today's weekday", 23, 58, 0x02, 4, 23, 0, 5, 0, 2, true},
        {"weekly, no evaluation since yesterday", 7, 0, 0x06, 5, 7, 0, 6, 7, 0, true},
        // It rang at 23:58 on the 4th; an edit at 00:03 makes an evaluation.
        {"rang just before midnight, looked at again after it", 23, 58, 0, 4, 23, 58, 5, 0, 3, false},
        {"rang before midnight the day before", 23, 58, 0, 3, 23, 58, 5, 0, 3, true},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty alarm key, so values left by the case before cannot join
        // in.
        hs.registry().DeleteKey(HKEY_CURRENT_USER, kAlarmRoot);
        Alarm("3", c.hour, c.minute, c.repeatMask);
        At(2026, 1, static_cast<unsigned>(c.nowDay), static_cast<unsigned>(c.nowHour),
           static_cast<unsigned>(c.nowMinute));
        // No case expects 99, so a service run that did not reach the count fails instead of
        // passing as "did not fire".
        size_t fired = 99;
        RunInService([&] {
            EvaluationRig rig;
            // Sets the previous evaluation by hand, in place of running the service through the
            // hours before the case.
            rig.SetLastAlarmCheck(2026, 1, static_cast<WORD>(c.lastDay), static_cast<WORD>(c.lastHour),
                                  static_cast<WORD>(c.lastMinute));
            Inside(rig.scheduler()).CheckAlarms();
            fired = rig.TakeFiredAlarms().size();
        });
        EXPECT_EQ(fired, c.fires ? 1u : 0u) << c.what;
    }
}

// The alarms are stored as 9 and then 3, so firing in the order 3, 9 shows that the number decides
// and not the order of creation.
TEST_F(AlarmEvaluationTest, AlarmsOfOneMinuteFireInNumberOrderEachWithItsOwnCopy) {
    At(2026, 1, 5, 7, 0);
    Alarm("9", 7, 0);
    Alarm("3", 7, 0);
    SetValue(kAlarmRoot, "3", u"Name", REG_SZ, StringData(u"Wake"));
    SetDword(kAlarmRoot, "3", u"Snooze", 4);
    std::vector<AlarmSetting> fired;
    bool sharesNothing = false;
    RunInService([&] {
        EvaluationRig rig;
        rig.SetLastAlarmCheck(2026, 1, 5, 6, 59);
        Inside(rig.scheduler()).CheckAlarms();
        MSG msg;
        // PM_NOREMOVE leaves the message in the queue, so TakeFiredAlarms still finds both fires
        // afterwards.
        if (PeekMessageW(&msg, nullptr, WM_FIRE_ALARM, WM_FIRE_ALARM, PM_NOREMOVE)) {
            AlarmSettingList& list = *GetAlarmSettingList();
            // The list is locked while its entry is looked at; GetAt(0) is alarm 3, the lowest
            // number, and so the one the first message should be for.
            CAlarmListLock lock(list);
            // A different address means the receiver holds its own copy, which an edit or removal
            // in the list does not reach. The flag starts false, so finding no message fails the
            // test too.
            sharesNothing = reinterpret_cast<AlarmSetting*>(msg.wParam) != list.GetAt(0);
        }
        fired = rig.TakeFiredAlarms();
    });
    EXPECT_EQ(Ids(fired), (std::vector<DWORD>{3, 9}));
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_TRUE(sharesNothing);
    EXPECT_EQ(fired[0].m_strName, u"Wake");
    EXPECT_EQ(fired[0].m_dwSnooze, 4u);
    EXPECT_EQ(fired[1].m_strName, u"Alarm");
}

// After a fire the search for the next time starts past the current minute: a Monday-only alarm
// moves a full week, a one-shot a day. Hours over 23 are carried into days: 99 hours after
// midnight on the 5th is four days and three hours on, the 9th at 03:00, while 200 hours is eight
// days and eight hours and gets no timer. A mask of 0x80 names no weekday, yet being non-zero it
// is not a one-shot either, so it is never due.
TEST_F(AlarmEvaluationTest, TimerGoesToTheNextMinuteAnAlarmFallsOn) {
    // Monday 2026-01-05, the previous evaluation a minute before now; bit 1
    // is Monday, bit 5 Friday.
    struct Case {
        const char* what;
        DWORD hour, minute, repeatMask;
        unsigned nowHour;
        bool fires;
        const char* timer;
    } cases[] = {
        {"weekly Monday and Friday", 7, 0, 0x22, 7, true, "2026-01-09 07:00"},
        {"weekly Monday only", 7, 0, 0x02, 7, true, "2026-01-12 07:00"},
        {"weekly Tuesday only", 7, 0, 0x04, 7, false, "2026-01-06 07:00"},
        {"weekly, no weekday", 7, 0, 0x80, 7, false, "none"},
        {"one-shot, now", 7, 0, 0, 7, true, "2026-01-06 07:00"},
        {"one-shot, an hour ago", 7, 0, 0, 8, false, "2026-01-06 07:00"},
        {"one-shot, later today", 9, 30, 0, 7, false, "2026-01-05 09:30"},
        {"hour 99, four days on", 99, 0, 0, 7, false, "2026-01-09 03:00"},
        {"hour 200, beyond eight days", 200, 0, 0, 7, false, "none"},
    };
    for (const Case& c : cases) {
        hs.registry().DeleteKey(HKEY_CURRENT_USER, kAlarmRoot);
        Alarm("3", c.hour, c.minute, c.repeatMask);
        At(2026, 1, 5, c.nowHour, 0);
        size_t fired = 99;
        std::string timer;
        RunInService([&] {
            EvaluationRig rig;
            // A minute before now keeps an alarm of the current minute unchecked, while the 07:00
            // alarm seen at 08:00 lies an hour back and must not fire.
            rig.SetLastAlarmCheck(2026, 1, 5, static_cast<WORD>(c.nowHour - 1), 59);
            Inside(rig.scheduler()).CheckAlarms();
            fired = rig.TakeFiredAlarms().size();
            timer = rig.TimerDue(TIMER_ID_ALARM);
        });
        EXPECT_EQ(fired, c.fires ? 1u : 0u) << c.what;
        EXPECT_EQ(timer, c.timer) << c.what;
    }
}

// A mask of 0 does not switch the alarm off after it rings: it stays in the list and is due again
// a day later.
TEST_F(AlarmEvaluationTest, OneShotAlarmRingsDailyUntilDismissedThenTheTimerGoes) {
    At(2026, 1, 5, 7, 0);
    Alarm("3", 7, 0);
    std::vector<DWORD> monday, tuesday, afterDismiss;
    std::string timer;
    RunInService([&] {
        EvaluationRig rig;
        rig.SetLastAlarmCheck(2026, 1, 5, 6, 59);
        Inside(rig.scheduler()).CheckAlarms();
        monday = Ids(rig.TakeFiredAlarms());
        SleepUntil(2026, 1, 6, 7, 0);
        Inside(rig.scheduler()).CheckAlarms();  // the timer's evaluation: no re-read
        tuesday = Ids(rig.TakeFiredAlarms());
        // The re-read asked for next would bring the alarm back if its stored settings were still
        // there. The empty result alone would not show this, as 07:00 was already checked; the
        // timer being "none" does.
        GetAlarmSettingList()->Remove(3);  // Dismiss
        Inside(rig.scheduler()).ReloadAlarms() = true;
        Inside(rig.scheduler()).CheckAlarms();
        afterDismiss = Ids(rig.TakeFiredAlarms());
        timer = rig.TimerDue(TIMER_ID_ALARM);
    });
    EXPECT_EQ(monday, std::vector<DWORD>{3});
    EXPECT_EQ(tuesday, std::vector<DWORD>{3});
    EXPECT_TRUE(afterDismiss.empty());
    EXPECT_EQ(timer, "none");
    EXPECT_TRUE(HasLine("[QV][A/I] _SetPersistentTimer(10000000): removed")) << Output();
}

// The user sets the clock forward from 06:50 over the 07:00 alarm, past its
// late window or into it: the clock-change handler moves the last-checked
// minute with the clock, so the alarm does not fire, not even three minutes
// after its time, where a late timer would still fire it.
TEST_F(AlarmEvaluationTest, ClockSetForwardOverAnAlarmDoesNotFireIt) {
    // 40 minutes leads to 07:30, beyond the late window; 13 leads to 07:03, inside it, where only
    // the moved last-checked minute keeps the alarm quiet.
    for (const int nMinutesForward : {40, 13}) {
        SCOPED_TRACE(nMinutesForward);
        At(2026, 1, 5, 6, 50);
        Alarm("3", 7, 0);
        std::vector<DWORD> fired;
        std::string timer;
        RunInService([&] {
            EvaluationRig rig;
            Inside(rig.scheduler()).CheckAlarms();
            // The simulated clock counts in milliseconds, hence minutes times 60 times 1000. The
            // handler is then called directly, and it must also set the timer to the next day.
            hs.SetLocalTimeQuietly(hs.LocalNow() + nMinutesForward * 60 * 1000);
            Inside(rig.scheduler()).OnSystemTimeChanged();
            fired = Ids(rig.TakeFiredAlarms());
            timer = rig.TimerDue(TIMER_ID_ALARM);
        });
        EXPECT_TRUE(fired.empty());
        EXPECT_EQ(timer, "2026-01-06 07:00");
    }
}

// "RepeatMask" bit n is weekday n (0 Sunday); bits 7 to 31 are ignored. Seen
// on Monday 2026-01-05 at 06:00, a 07:00 weekly alarm's timer goes to the
// first day of its mask.
TEST_F(AlarmEvaluationTest, EachWeekdayBitIsItsWeekdayAndTheHighBitsCountForNothing) {
    // The timer goes to the nearest day in the mask, today included when the time is still ahead:
    // 0x02 gives this Monday, and 0x41, Sunday and Saturday, gives Saturday the 10th. 0xFFFFFF84
    // counts as 0x04, Tuesday. With only high bits set there is no day at all, and the alarm does
    // not turn into a one-shot.
    const struct {
        DWORD mask;
        const char* timer;
    } cases[] = {
        {0x01, "2026-01-11 07:00"}, {0x02, "2026-01-05 07:00"}, {0x04, "2026-01-06 07:00"},
        {0x08, "2026-01-07 07:00"}, {0x10, "2026-01-08 07:00"}, {0x20, "2026-01-09 07:00"},
        {0x40, "2026-01-10 07:00"}, {0x80, "none"},             {0xFFFFFF80, "none"},
        {0xFFFFFF84, "2026-01-06 07:00"}, {0x41, "2026-01-10 07:00"},
    };
    for (const auto& c : cases) {
        hs.registry().DeleteKey(HKEY_CURRENT_USER, kAlarmRoot);
        Alarm("3", 7, 0, c.mask);
        At(2026, 1, 5, 6, 0);
        std::string timer;
        RunInService([&] {
            EvaluationRig rig;
            Inside(rig.scheduler()).CheckAlarms();
            timer = rig.TimerDue(TIMER_ID_ALARM);
        });
        EXPECT_EQ(timer, c.timer) << "mask " << std::hex << c.mask;
    }
}

// Switching off the last alarm must take away the timer already set for 07:00, not just leave it
// to find nothing due.
TEST_F(AlarmEvaluationTest, NoAlarmOnRemovesTheTimer) {
    At(2026, 1, 5, 6, 0);
    Alarm("3", 7, 0);
    std::string before, after;
    RunInService([&] {
        EvaluationRig rig;
        Inside(rig.scheduler()).CheckAlarms();
        before = rig.TimerDue(TIMER_ID_ALARM);
        // The value is written straight to the registry, so the scheduler hears of it only through
        // the reload flag set next; without that it would go on using the list it has.
        hs.registry().SetValue(HKEY_CURRENT_USER, kAlarmRoot + u"\\3", u"Use", REG_DWORD, DwordData(0));
        Inside(rig.scheduler()).ReloadAlarms() = true;
        Inside(rig.scheduler()).CheckAlarms();
        after = rig.TimerDue(TIMER_ID_ALARM);
    });
    EXPECT_EQ(before, "2026-01-05 07:00");
    EXPECT_EQ(after, "none");
}

// A refused fire is posted again, the alarms behind it keeping their order;
// one still refused after the late window is said lost and released (a
// leaked copy shows under the leak checker).
TEST_F(AlarmEvaluationTest, RefusedFireIsPostedAgainInOrderAndSaidLostOnlyAfterTheLateWindow) {
    At(2026, 1, 5, 7, 0);
    Alarm("3", 7, 0);
    Alarm("9", 7, 0);
    std::vector<DWORD> atOnce, retried, stillRefused, late;
    size_t nLostWhileRefused = 0;
    RunInService([&] {
        EvaluationRig rig;
        rig.SetLastAlarmCheck(2026, 1, 5, 6, 59);
        // Only one post is refused, the one for alarm 3. Alarm 9 could have been posted but waits
        // behind it, so nothing arrives until the retry delivers both in order.
        hs.faults().Arm("PostThreadMessageW", 1);
        Inside(rig.scheduler()).CheckAlarms();
        atOnce = Ids(rig.TakeFiredAlarms());
        Inside(rig.scheduler()).OnFireRetry();
        retried = Ids(rig.TakeFiredAlarms());

        // Putting the last evaluation back to 06:59 makes both alarms due a second time in the
        // same minute, for the half in which the refusal lasts.
        rig.SetLastAlarmCheck(2026, 1, 5, 6, 59);
        hs.faults().Arm("PostThreadMessageW", 1000);
        Inside(rig.scheduler()).CheckAlarms();
        // Four minutes late is still inside the five-minute window, so the retry must keep both
        // fires waiting and log no loss. At 07:06 the window has passed, and each is given up with
        // a line of its own.
        SleepUntil(2026, 1, 5, 7, 4);
        Inside(rig.scheduler()).OnFireRetry();
        stillRefused = Ids(rig.TakeFiredAlarms());
        nLostWhileRefused = CountLines("Alarm lost");
        SleepUntil(2026, 1, 5, 7, 6);
        Inside(rig.scheduler()).OnFireRetry();
        hs.faults().Arm("PostThreadMessageW", 0);
        late = Ids(rig.TakeFiredAlarms());
    });
    EXPECT_EQ(atOnce, std::vector<DWORD>{});
    EXPECT_EQ(retried, (std::vector<DWORD>{3, 9}));
    EXPECT_EQ(stillRefused, std::vector<DWORD>{});
    EXPECT_EQ(nLostWhileRefused, 0u);
    EXPECT_EQ(late, std::vector<DWORD>{});
    EXPECT_EQ(CountLines("[QV][A/E] Alarm lost, the notifier took no fire: "), 2u);
}

// Each bad value costs at most its own alarm. A name that is too long, or whose byte count is odd
// and so no whole number of characters, falls back to "Alarm", and a "Use" of the wrong type
// leaves the alarm on. Alarms whose hour, minute or mask gives no usable time stay silent and do
// not disturb the timer.
TEST_F(AlarmEvaluationTest, BadSettingsNeverStopTheOtherAlarms) {
    At(2026, 1, 5, 7, 0);
    std::vector<BYTE> odd = StringData(u"Odd");
    odd.push_back(0);
    Alarm("3", 7, 0);
    Alarm("x", 7, 0);                                                   // number 0: no such subkey
    Alarm("2", 7, 0);
    SetValue(kAlarmRoot, "2", u"Use", REG_SZ, StringData(u"0"));         // wrong type: stays on
    Alarm("4", 7, 0);
    SetValue(kAlarmRoot, "4", u"Name", REG_SZ, StringData(std::u16string(300, u'n')));
    Alarm("5", 7, 0);
    SetValue(kAlarmRoot, "5", u"Name", REG_SZ, odd);
    // Numbers are held as unsigned 32-bit values, so -7 becomes 0xFFFFFFF9 and fires after 5.
    Alarm("-7", 7, 0);                                                  // sorts last
    Alarm("6", 0xFFFFFFFF, 0);
    Alarm("8", 7, 0, 0x80);                                             // no weekday
    Alarm("10", 99, 0xFFFFFFFF);
    std::vector<AlarmSetting> fired;
    std::string timer;
    RunInService([&] {
        EvaluationRig rig;
        rig.SetLastAlarmCheck(2026, 1, 5, 6, 59);
        Inside(rig.scheduler()).CheckAlarms();
        fired = rig.TakeFiredAlarms();
        timer = rig.TimerDue(TIMER_ID_ALARM);
    });
    EXPECT_EQ(Ids(fired), (std::vector<DWORD>{2, 3, 4, 5, 0xFFFFFFF9u}));
    for (const AlarmSetting& setting : fired) EXPECT_EQ(setting.m_strName, u"Alarm") << setting.m_dwID;
    EXPECT_EQ(timer, "2026-01-06 07:00");
}

// A failed read must not be taken for an empty list, which would remove the timer and silence
// alarm 3. The old list and its 07:00 timer stay, and the reload flag stays set, so the evaluation
// which that timer brings reads the list again.
TEST_F(AlarmEvaluationTest, FailedListReadKeepsTheAlarmsAndTheTimerAndReadsAgainNextTime) {
    At(2026, 1, 5, 6, 0);
    Alarm("3", 7, 0);
    std::string timerAfterFailure, timerAfterRetry;
    DWORD countAfterFailure = 0, countAfterRetry = 0;
    bool reloadStillAsked = false;
    std::vector<DWORD> fired;
    RunInService([&] {
        EvaluationRig rig;
        Inside(rig.scheduler()).CheckAlarms();
        Alarm("4", 8, 0);  // an edit; its read fails
        Inside(rig.scheduler()).ReloadAlarms() = true;
        // One enumeration fails and the next succeeds, so the evaluation at 07:00 needs no further
        // help to recover.
        hs.faults().Arm("RegEnumKeyExW", 1);
        Inside(rig.scheduler()).CheckAlarms();
        timerAfterFailure = rig.TimerDue(TIMER_ID_ALARM);
        countAfterFailure = GetAlarmSettingList()->GetCount();
        reloadStillAsked = Inside(rig.scheduler()).ReloadAlarms();
        // The alarm timer's evaluation reads the list again and rings.
        SleepUntil(2026, 1, 5, 7, 0);
        Inside(rig.scheduler()).CheckAlarms();
        fired = Ids(rig.TakeFiredAlarms());
        timerAfterRetry = rig.TimerDue(TIMER_ID_ALARM);
        countAfterRetry = GetAlarmSettingList()->GetCount();
    });
    EXPECT_EQ(timerAfterFailure, "2026-01-05 07:00");
    EXPECT_EQ(countAfterFailure, 1u);
    EXPECT_TRUE(reloadStillAsked);
    EXPECT_EQ(CountLines("[QV][A/E] Alarm list not read (5), kept until the next evaluation"), 1u) << Output();
    // The late re-read costs no ring: alarm 3 fires in its minute, the list now holds both alarms,
    // and the timer moves to alarm 4 at 08:00.
    EXPECT_EQ(fired, std::vector<DWORD>{3});
    EXPECT_EQ(countAfterRetry, 2u);
    EXPECT_EQ(timerAfterRetry, "2026-01-05 08:00");
}

}  // namespace
