// The memorial-day evaluation: which entries are notified, how "LastNotified"
// moves (in memory and in the registry), where the memorial-day timer goes,
// and that no entry, however malformed, keeps an evaluation from ending.
#include <gtest/gtest.h>

#include "support/SchedulerTestAccess.h"
#include "unit/service/catalogue/CatalogueFixture.h"

namespace {

using qvtest::CatalogueFixture;
using qvtest::DwordData;
using qvtest::EvaluationRig;
using qvtest::kMDayRoot;
using qvtest::StringData;

// The form of a notified mark: 17 May 2026 gives 0x07EA0511. Nothing is normalised, so an
// impossible date such as 31 April keeps its own digits.
constexpr DWORD Packed(DWORD year, DWORD month, DWORD day) { return year << 16 | month << 8 | day; }

// A memorial day as the registry holds it. As the tables below show, notify 0 means no notice, 1 a
// day before, 2 three days, 3 seven days, and other values the day itself. Repeat 0 is yearly, 1
// monthly, 2 weekly; other values give the base date and nothing after it.
struct Entry {
    DWORD year, month, day, hour, minute, notify, repeat;
};

class MDayEvaluationTest : public CatalogueFixture {
protected:
    // LastNotified is left out, so an entry under a fresh key counts as not yet seen. Tests that
    // need a mark write it separately.
    void MDay(const std::string& name, const Entry& e) {
        const std::pair<const char16_t*, DWORD> values[] = {{u"Year", e.year},     {u"Month", e.month},
                                                            {u"Day", e.day},       {u"Hour", e.hour},
                                                            {u"Minute", e.minute}, {u"Notify", e.notify},
                                                            {u"Repeat", e.repeat}};
        for (const auto& [value, data] : values) SetDword(kMDayRoot, name, value, data);
    }
    long long LastNotified(const std::string& name) { return Dword(kMDayRoot + u"\\" + qvtest::ToU16(name), u"LastNotified"); }
    // Counts the printed registry writes, so it shows how many occurrences were stepped through,
    // not just where the mark ended. The quote after the name keeps entry 1 from matching entry
    // 11.
    size_t LastNotifiedWrites(const std::string& name) {
        return CountLines("write \"HKCU\\Software\\Harnova\\Clock\\Memorial Day\\" + name + "\" LastNotified");
    }
};

std::vector<DWORD> Ids(const std::vector<MDaySetting>& fired) {
    std::vector<DWORD> ids;
    for (const MDaySetting& setting : fired) ids.push_back(setting.m_dwID);
    return ids;
}

// Follows one entry through its marks. On 10 May the notice for 17 May lies ahead, so the mark
// becomes 1 (armed) and the timer goes to 16 May 09:00. The later evaluation notifies and moves
// the mark to 17 May 2026, and a third one finds nothing due. Being armed is what lets a late
// evaluation, here on 20 May, still give the notice.
TEST_F(MDayEvaluationTest, NewEntryIsArmedThenNotifiedOnceAtItsNoticeOrAnyTimeLater) {
    struct Case {
        const char* what;
        unsigned month, day, hour;  // the later evaluation, 2026
    } cases[] = {
        {"at the notice", 5, 16, 9},
        {"after the occurrence itself", 5, 20, 12},
    };
    for (const Case& c : cases) {
        // Removes the mark the previous case left; with it the entry would not count as new.
        hs.registry().DeleteKey(HKEY_CURRENT_USER, kMDayRoot);
        MDay("1", {2026, 5, 17, 9, 0, 1, 0});
        At(2026, 5, 10, 12, 0);
        // The start values here and below are ones no correct run leaves behind, so a body that
        // did not get this far fails the checks.
        long long armed = -2;
        std::string firstTimer, nextTimer;
        std::vector<MDaySetting> fired;
        size_t firedAgain = 99;
        RunInService([&] {
            EvaluationRig rig;
            Inside(rig.scheduler()).CheckMDays();
            armed = LastNotified("1");
            firstTimer = rig.TimerDue(TIMER_ID_MDAY);
            EXPECT_TRUE(rig.TakeFiredMDays().empty()) << c.what;
            // The rig has no scheduler window procedure, so the test lets the time pass and then
            // calls the evaluation itself.
            SleepUntil(2026, c.month, c.day, c.hour, 0);
            Inside(rig.scheduler()).CheckMDays();
            fired = rig.TakeFiredMDays();
            nextTimer = rig.TimerDue(TIMER_ID_MDAY);
            Inside(rig.scheduler()).CheckMDays();
            firedAgain = rig.TakeFiredMDays().size();
        });
        EXPECT_EQ(armed, 1) << c.what;
        EXPECT_EQ(firstTimer, "2026-05-16 09:00") << c.what;
        ASSERT_EQ(fired.size(), 1u) << c.what;
        EXPECT_EQ(fired[0].m_dwLastNotified, 1u) << c.what;  // copied before the mark moved
        EXPECT_EQ(LastNotified("1"), Packed(2026, 5, 17)) << c.what;
        EXPECT_EQ(nextTimer, "2027-05-16 09:00") << c.what;
        EXPECT_EQ(firedAgain, 0u) << c.what;
    }
    // The lines are not cleared between the cases, so one notice from each adds up to two.
    EXPECT_EQ(CountLines("[QV][A/I] Triggering memorial day"), 2u);
}

// The notice for 17 May falls on 16 May 09:00, the very minute of the evaluation. It counts as
// due, not as gone, so an unmarked entry is notified without waiting for a second evaluation. The
// mark holds the occurrence, 17 May, not the day of the notice.
TEST_F(MDayEvaluationTest, NoticeInTheMinuteOfTheFirstEvaluationIsGivenAtOnce) {
    MDay("1", {2026, 5, 17, 9, 0, 1, 0});
    At(2026, 5, 16, 9, 0);
    std::vector<DWORD> fired;
    RunInService([&] {
        EvaluationRig rig;
        Inside(rig.scheduler()).CheckMDays();
        fired = Ids(rig.TakeFiredMDays());
    });
    EXPECT_EQ(fired, std::vector<DWORD>{1});
    EXPECT_EQ(LastNotified("1"), Packed(2026, 5, 17));
}

// An unmarked entry whose notice has gone is moved on without a message, one occurrence at a time.
// From 1980 to 2008 that is 29 yearly steps, hence 29 writes. From 6 January 2025 to 5 January
// 2026 it is 52 weeks, so 53 writes with both ends counted, and the timer goes to the day before
// 12 January.
TEST_F(MDayEvaluationTest, EntryFirstSeenAfterItsNoticeIsPassedOverSilently) {
    struct Case {
        const char* what;
        Entry entry;
        int nowYear;
        unsigned nowMonth, nowDay;
        DWORD lastNotified;
        size_t writes;
        const char* timer;
    } cases[] = {
        {"notice gone, occurrence ahead", {2026, 5, 17, 9, 0, 3, 0}, 2026, 5, 15, Packed(2026, 5, 17), 1,
         "2027-05-10 09:00"},
        {"catch-up from 1980", {1980, 5, 17, 9, 0, 3, 0}, 2008, 6, 1, Packed(2008, 5, 17), 29, "2009-05-10 09:00"},
        {"weekly from a year ago", {2025, 1, 6, 18, 0, 1, 2}, 2026, 1, 7, Packed(2026, 1, 5), 53,
         "2026-01-11 18:00"},
    };
    for (const Case& c : cases) {
        hs.registry().DeleteKey(HKEY_CURRENT_USER, kMDayRoot);
        // The write count is taken per case, so lines of earlier cases must go first.
        lines.clear();
        MDay("1", c.entry);
        At(c.nowYear, c.nowMonth, c.nowDay, 12, 0);
        size_t fired = 99;
        std::string timer;
        RunInService([&] {
            EvaluationRig rig;
            Inside(rig.scheduler()).CheckMDays();
            fired = rig.TakeFiredMDays().size();
            timer = rig.TimerDue(TIMER_ID_MDAY);
        });
        EXPECT_EQ(fired, 0u) << c.what;
        EXPECT_EQ(LastNotified("1"), c.lastNotified) << c.what;
        EXPECT_EQ(LastNotifiedWrites("1"), c.writes) << c.what;  // written through at each one passed
        EXPECT_EQ(timer, c.timer) << c.what;
    }
}

// The base date is the one that costs 29 writes in the catch-up case above. With notify 0 the
// entry is left out before any stepping, so neither a mark nor a timer appears.
TEST_F(MDayEvaluationTest, EntryWithoutNoticeTakesNoPart) {
    MDay("1", {1980, 5, 17, 9, 0, 0, 0});
    At(2008, 6, 1, 12, 0);
    std::string timer;
    RunInService([&] {
        EvaluationRig rig;
        Inside(rig.scheduler()).CheckMDays();
        timer = rig.TimerDue(TIMER_ID_MDAY);
    });
    EXPECT_EQ(LastNotifiedWrites("1"), 0u);
    EXPECT_EQ(timer, "none");
}

// A day the month lacks is skipped, not moved to the month's end: 31 January leads to 31 March. As
// 2100 is not a leap year, 29 February 2096 leads to 2104, so a search has to look eight years
// ahead before it may give up. Dates found in no year, such as 31 April, must still end the
// search.
TEST_F(MDayEvaluationTest, OccurrencesFollowTheirPeriod) {
    struct Case {
        const char* what;
        DWORD repeat, month, day;  // the entry
        WORD fromYear, fromMonth, fromDay;
        const char* next;  // "none" when there is no next occurrence
    } cases[] = {
        {"yearly", 0, 5, 17, 2026, 5, 17, "2027-05-17 09:00"},
        {"yearly 29 February", 0, 2, 29, 2008, 2, 29, "2012-02-29 09:00"},
        {"yearly 29 February across 2100", 0, 2, 29, 2096, 2, 29, "2104-02-29 09:00"},
        {"yearly 31 April", 0, 4, 31, 2026, 4, 31, "none"},
        {"yearly month 13", 0, 13, 5, 2026, 13, 5, "none"},
        {"monthly 31st skips February", 1, 1, 31, 2026, 1, 31, "2026-03-31 09:00"},
        {"monthly 31st skips April", 1, 1, 31, 2026, 3, 31, "2026-05-31 09:00"},
        {"monthly over the year's end", 1, 1, 31, 2026, 12, 31, "2027-01-31 09:00"},
        {"monthly 29th in a leap year", 1, 1, 29, 2028, 1, 29, "2028-02-29 09:00"},
        {"monthly 29th in another year", 1, 1, 29, 2026, 1, 29, "2026-03-29 09:00"},
        {"monthly 40th", 1, 1, 40, 2026, 1, 40, "none"},
        {"weekly", 2, 1, 6, 2026, 12, 29, "2027-01-05 09:00"},
        {"period 3", 3, 5, 17, 2026, 5, 17, "none"},
        {"period 0xFFFFFFFF", 0xFFFFFFFF, 5, 17, 2026, 5, 17, "none"},
    };
    for (const Case& c : cases) {
        std::string next;
        RunInService([&] {
            MDaySetting setting;
            setting.m_dwRepeat = c.repeat;
            setting.m_dwMonth = c.month;
            setting.m_dwDay = c.day;
            SYSTEMTIME date{};
            date.wYear = c.fromYear;
            date.wMonth = c.fromMonth;
            date.wDay = c.fromDay;
            date.wHour = 9;
            // The date is moved on in place and counts only when the call returns true. The weekly
            // case starts from 29 December although the entry says 6 January, which shows that the
            // step of seven days is taken from the date passed in.
            if (!setting.NextOccurrence(&date)) {
                next = "none";
                return;
            }
            char text[64];
            std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", date.wYear, date.wMonth, date.wDay,
                          date.wHour, date.wMinute);
            next = text;
        });
        EXPECT_EQ(next, c.next) << c.what;
    }
}

// The lead is counted in calendar days, across month ends, leap days and the new year. Three days
// before 2 March 2028 is 28 February, because 29 February exists that year; seven days before 3
// January 2026 is 27 December 2025. Values outside 1 to 3 leave the date as it is.
TEST_F(MDayEvaluationTest, NoticeLeadsReachBackOverMonthAndYear) {
    struct Case {
        DWORD notify;
        WORD year, month, day;
        const char* notice;
    } cases[] = {
        {1, 2026, 3, 1, "2026-02-28"}, {2, 2028, 3, 2, "2028-02-28"}, {3, 2026, 1, 3, "2025-12-27"},
        {2, 2026, 5, 17, "2026-05-14"}, {4, 2026, 5, 17, "2026-05-17"}, {3, 2026, 1, 8, "2026-01-01"},
        {1, 2026, 5, 17, "2026-05-16"}, {3, 2026, 5, 17, "2026-05-10"}, {9, 2026, 5, 17, "2026-05-17"},
        {0xFFFFFFFF, 2026, 5, 17, "2026-05-17"},
    };
    for (const Case& c : cases) {
        std::string notice;
        RunInService([&] {
            MDaySetting setting;
            setting.m_dwNotify = c.notify;
            SYSTEMTIME occurrence{};
            occurrence.wYear = c.year;
            occurrence.wMonth = c.month;
            occurrence.wDay = c.day;
            const SYSTEMTIME st = setting.ApplyNotifyLead(occurrence);
            char text[64];
            std::snprintf(text, sizeof text, "%04u-%02u-%02u", st.wYear, st.wMonth, st.wDay);
            notice = text;
        });
        EXPECT_EQ(notice, c.notice) << c.notify << " before " << c.year << "-" << c.month << "-" << c.day;
    }
}

// The base is Tuesday 6 January 18:00, so the first timer falls on Monday the 5th. Once that
// notice is given the entry moves on seven days, to the 13th, and its timer to the 12th.
TEST_F(MDayEvaluationTest, WeeklyEntryIsNoticedTheDayBeforeEveryWeek) {
    MDay("1", {2026, 1, 6, 18, 0, 1, 2});  // a Tuesday
    At(2026, 1, 4, 12, 0);
    std::string first, second;
    std::vector<DWORD> fired;
    RunInService([&] {
        EvaluationRig rig;
        Inside(rig.scheduler()).CheckMDays();
        first = rig.TimerDue(TIMER_ID_MDAY);
        SleepUntil(2026, 1, 5, 18, 0);
        Inside(rig.scheduler()).CheckMDays();
        fired = Ids(rig.TakeFiredMDays());
        second = rig.TimerDue(TIMER_ID_MDAY);
    });
    EXPECT_EQ(first, "2026-01-05 18:00");
    EXPECT_EQ(fired, std::vector<DWORD>{1});
    EXPECT_EQ(second, "2026-01-12 18:00");
}

// Notices missed while the device was off, however many, give one late
// notice: the first occurrence after the mark; every later one whose notice
// has gone too is passed over (written through at each), and the timer goes
// to the first notice still to come. A notice in this very minute has not
// gone: it is given at once by the next evaluation.
TEST_F(MDayEvaluationTest, NoticesMissedWhileOffGiveOneLateNotice) {
    // The write counts follow from the steps. Three weeks behind means 13, 20 and 27 January: the
    // first is notified, the other two are passed over. Monthly on the 31st visits March, May,
    // July, August, October, December and January, seven in all. The armed yearly entry also makes
    // seven, as its base year 2020 has not been notified and counts too.
    struct Case {
        const char* what;
        Entry entry;
        DWORD lastNotified;  // before
        int nowYear;
        unsigned nowMonth, nowDay, nowHour;
        const char* fired;  // by the first and the second evaluation
        DWORD markAfter;
        size_t writes;
        const char* timer;  // after the first evaluation
    } cases[] = {
        {"weekly, three weeks behind", {2026, 1, 6, 18, 0, 4, 2}, Packed(2026, 1, 6), 2026, 1, 28, 12, "1 0",
         Packed(2026, 1, 27), 3, "2026-02-03 18:00"},
        {"weekly, four years behind", {2026, 1, 6, 18, 0, 4, 2}, Packed(2026, 1, 6), 2030, 3, 1, 12, "1 0",
         Packed(2030, 2, 26), 216, "2030-03-05 18:00"},
        {"monthly on the 31st, a year behind", {2025, 1, 31, 9, 0, 1, 1}, Packed(2025, 1, 31), 2026, 2, 10, 12,
         "1 0", Packed(2026, 1, 31), 7, "2026-03-30 09:00"},
        {"yearly, armed six years ago", {2020, 5, 17, 9, 0, 1, 0}, 1, 2026, 5, 20, 12, "1 0", Packed(2026, 5, 17), 7,
         "2027-05-16 09:00"},
        {"the next notice in this minute", {2026, 1, 6, 18, 0, 4, 2}, Packed(2026, 1, 6), 2026, 1, 20, 18, "1 1",
         Packed(2026, 1, 20), 2, "2026-01-20 18:00"},
    };
    for (const Case& c : cases) {
        hs.registry().DeleteKey(HKEY_CURRENT_USER, kMDayRoot);
        MDay("1", c.entry);
        SetDword(kMDayRoot, "1", u"LastNotified", c.lastNotified);
        // Cleared after the mark is seeded, so that what is counted comes from the run alone.
        lines.clear();
        At(c.nowYear, c.nowMonth, c.nowDay, c.nowHour, 0);
        std::string fired, timer;
        RunInService([&] {
            EvaluationRig rig;
            Inside(rig.scheduler()).CheckMDays();
            fired = std::to_string(rig.TakeFiredMDays().size());
            // Read between the two evaluations, because the second may move the timer. In the last
            // case it still stands at the current minute, and the second evaluation then gives
            // that notice.
            timer = rig.TimerDue(TIMER_ID_MDAY);
            Inside(rig.scheduler()).CheckMDays();
            fired += " " + std::to_string(rig.TakeFiredMDays().size());
        });
        EXPECT_EQ(fired, c.fired) << c.what;
        EXPECT_EQ(LastNotified("1"), c.markAfter) << c.what;
        EXPECT_EQ(LastNotifiedWrites("1"), c.writes) << c.what;
        EXPECT_EQ(timer, c.timer) << c.what;
    }
}

// On 1 March 2100 a yearly step of fixed length would report a missed occurrence. There was none,
// so nothing is fired and the timer goes to the day before 29 February 2104.
TEST_F(MDayEvaluationTest, TwentyNinthOfFebruaryWaitsForTheNextLeapYearAcross2100) {
    MDay("1", {2096, 2, 29, 9, 0, 1, 0});
    SetDword(kMDayRoot, "1", u"LastNotified", Packed(2096, 2, 29));
    At(2100, 3, 1, 12, 0);
    std::string timer;
    size_t fired = 99;
    RunInService([&] {
        EvaluationRig rig;
        Inside(rig.scheduler()).CheckMDays();
        fired = rig.TakeFiredMDays().size();
        timer = rig.TimerDue(TIMER_ID_MDAY);
    });
    EXPECT_EQ(fired, 0u);
    EXPECT_EQ(timer, "2104-02-28 09:00");
}

// An entry's mark decides whether it is due, so the two kinds of change differ in whether the
// marks are put back to 0 before the evaluation. Entry 1 starts as notified for 17 May and entry 2
// as armed, with its notice eight days past.
TEST_F(MDayEvaluationTest, ClockChangeResetsEveryEntryButAZoneChangeKeepsThem) {
    MDay("1", {2026, 5, 17, 9, 0, 1, 0});
    SetDword(kMDayRoot, "1", u"LastNotified", Packed(2026, 5, 17));  // already notified
    MDay("2", {2026, 5, 3, 9, 0, 1, 0});
    SetDword(kMDayRoot, "2", u"LastNotified", 1);  // armed for 2 May
    At(2026, 5, 10, 12, 0);
    std::vector<DWORD> afterZoneChange, afterClockChange;
    long long zone1 = -2, zone2 = -2;
    RunInService([&] {
        EvaluationRig rig;
        // A time-zone change re-reads the list and keeps the marks: entry 2,
        // armed, is due now.
        Inside(rig.scheduler()).CheckMDays();
        afterZoneChange = Ids(rig.TakeFiredMDays());
        zone1 = LastNotified("1");
        zone2 = LastNotified("2");
        // The clock is set back to 1 May: entry 1 comes round again; entry
        // 2's notice, 2 May, lies ahead again too.
        hs.SetLocalTimeQuietly(hs.LocalNow() - 9LL * 24 * 3600 * 1000);
        Inside(rig.scheduler()).ResetMDayNotified();
        Inside(rig.scheduler()).CheckMDays();
        afterClockChange = Ids(rig.TakeFiredMDays());
    });
    EXPECT_EQ(afterZoneChange, std::vector<DWORD>{2});
    EXPECT_EQ(zone1, Packed(2026, 5, 17));
    EXPECT_EQ(zone2, Packed(2026, 5, 3));
    EXPECT_TRUE(afterClockChange.empty());
    // Without the reset, entry 1 would keep its mark of 17 May and the notice on 16 May, ahead
    // again, would be lost.
    EXPECT_EQ(LastNotified("1"), 1);  // reset, then armed for its coming notice
    EXPECT_EQ(LastNotified("2"), 1);
    // The 0 is written to the registry too, before the evaluation replaces it with 1.
    EXPECT_EQ(CountLines("Memorial Day\\1\" LastNotified dword 0"), 1u) << Output();
}

// Ten days forward is 20 May, past the notice of 16 May. An entry still armed would get a late
// notice, as in the first test. The reset takes the armed mark away, so the entry is treated as
// first seen after its notice and moves on silently.
TEST_F(MDayEvaluationTest, ClockSetForwardOverANoticePassesItOver) {
    MDay("1", {2026, 5, 17, 9, 0, 1, 0});
    At(2026, 5, 10, 12, 0);
    std::vector<DWORD> fired;
    RunInService([&] {
        EvaluationRig rig;
        Inside(rig.scheduler()).CheckMDays();  // armed
        hs.SetLocalTimeQuietly(hs.LocalNow() + 10LL * 24 * 3600 * 1000);
        Inside(rig.scheduler()).ResetMDayNotified();
        Inside(rig.scheduler()).CheckMDays();
        fired = Ids(rig.TakeFiredMDays());
    });
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(LastNotified("1"), Packed(2026, 5, 17));
}

TEST_F(MDayEvaluationTest, NoEntryWithANoticeRemovesTheTimer) {
    MDay("1", {2026, 5, 17, 9, 0, 1, 0});
    At(2026, 5, 10, 12, 0);
    std::string before, after;
    RunInService([&] {
        EvaluationRig rig;
        Inside(rig.scheduler()).CheckMDays();
        before = rig.TimerDue(TIMER_ID_MDAY);
        hs.registry().SetValue(HKEY_CURRENT_USER, kMDayRoot + u"\\1", u"Notify", REG_DWORD, DwordData(0));
        // Without the flag the evaluation would go on with the list in memory, where the entry
        // still has its notice.
        Inside(rig.scheduler()).ReloadMDays() = true;
        Inside(rig.scheduler()).CheckMDays();
        after = rig.TimerDue(TIMER_ID_MDAY);
    });
    EXPECT_EQ(before, "2026-05-16 09:00");
    // A timer set earlier has to be taken away, not merely left unset, or it would still go off on
    // 16 May.
    EXPECT_EQ(after, "none");
    EXPECT_TRUE(HasLine("[QV][A/I] _SetPersistentTimer(30000000): removed")) << Output();
}

// The base date is normalised to be compared with the clock, while the mark keeps the digits of
// the entry. Day 40 of May is 9 June, still ahead, so entry 5 is armed. Entry 6, with month and
// day 0, lands in November 2025 and is passed, yet its mark is packed as 2026, 0, 0. Entry 9 takes
// more than six thousand weekly steps to reach 5 May 2026.
TEST_F(MDayEvaluationTest, MalformedEntriesEndInADecision) {
    At(2026, 5, 10, 12, 0);
    struct Case {
        const char* name;
        Entry entry;
        long long lastNotified;  // afterwards; -1: never written
    } cases[] = {
        {"1", {2026, 5, 17, 9, 0, 1, 3}, 1},                       // period 3, base ahead: armed
        {"2", {2026, 5, 1, 9, 0, 1, 3}, Packed(2026, 5, 1)},       // period 3, base gone: passed, no more
        {"3", {2026, 13, 5, 9, 0, 1, 0}, 1},                       // month 13: the base is next January
        {"4", {2026, 4, 31, 9, 0, 1, 0}, Packed(2026, 4, 31)},     // 31 April, gone: never reached again
        {"5", {2026, 5, 40, 9, 0, 1, 1}, 1},                       // day 40
        {"6", {2026, 0, 0, 9, 0, 1, 1}, Packed(2026, 0, 0)},       // day and month 0, gone
        {"7", {2026, 5, 17, 0xFFFFFFFF, 0, 1, 0}, -1},             // no time of day
        {"8", {0xFFFFFFFF, 5, 17, 9, 0, 1, 0}, -1},                // no year
        {"9", {1900, 1, 2, 9, 0, 1, 2}, Packed(2026, 5, 5)},       // weekly from 1900
    };
    for (const Case& c : cases) MDay(c.name, c.entry);
    SetValue(kMDayRoot, "10", u"Notify", REG_SZ, StringData(u"1"));  // mistyped: no notice
    // Its notice was due at 09:00 today. That it alone is fired shows the entries before it
    // neither stop the evaluation nor set off notices of their own.
    MDay("11", {2026, 5, 11, 9, 0, 1, 0});                          // well-formed, armed and due
    SetDword(kMDayRoot, "11", u"LastNotified", 1);
    std::vector<DWORD> fired;
    RunInService([&] {
        EvaluationRig rig;
        Inside(rig.scheduler()).CheckMDays();
        fired = Ids(rig.TakeFiredMDays());
    });
    EXPECT_EQ(fired, std::vector<DWORD>{11});
    for (const Case& c : cases) EXPECT_EQ(LastNotified(c.name), c.lastNotified) << "entry " << c.name;
    EXPECT_EQ(LastNotified("10"), -1);
}

// "LastNotified" packs a date in year 0 into a value that reads as armed. Such
// marks must not make an entry come round again at every evaluation (its
// timer, already past, would fire over and over in the same minute), and an
// entry based in year 0 that has later occurrences still works.
TEST_F(MDayEvaluationTest, DatesInYearZeroAreNotNotifiedOverAndOver) {
    // Packed, this date is 0x0511, a mark with no year in it.
    MDay("1", {0, 5, 17, 9, 0, 1, 3});  // period 3: only the base, long gone
    MDay("2", {0, 4, 31, 9, 0, 1, 0});  // 31 April: never reached again
    MDay("3", {1, 0, 0, 9, 0, 1, 2});   // weekly, its base in year 0 once normalised
    SetDword(kMDayRoot, "3", u"LastNotified", 1);
    MDay("4", {0, 5, 17, 9, 0, 1, 0});  // yearly, catches up to this year
    At(2026, 5, 10, 12, 0);
    std::vector<std::vector<DWORD>> fired;
    std::string timer;
    RunInService([&] {
        EvaluationRig rig;
        // The three evaluations share one minute, so a notice given over and over would show up in
        // the second and third lists. Entry 3 was armed and gives its one late notice in the
        // first.
        for (int i = 0; i < 3; ++i) {
            Inside(rig.scheduler()).CheckMDays();
            fired.push_back(Ids(rig.TakeFiredMDays()));
        }
        timer = rig.TimerDue(TIMER_ID_MDAY);
        SleepUntil(2026, 5, 16, 9, 0);
        Inside(rig.scheduler()).CheckMDays();
        fired.push_back(Ids(rig.TakeFiredMDays()));
    });
    EXPECT_EQ(fired, (std::vector<std::vector<DWORD>>{{3}, {}, {}, {4}}));
    EXPECT_EQ(timer, "2026-05-16 09:00");
    EXPECT_EQ(LastNotified("1"), Packed(0, 5, 17));
    EXPECT_EQ(LastNotified("4"), Packed(2026, 5, 17));
}

// The single occurrence behaves like any other up to its notice. After that there is nothing to
// step to, so the timer is removed, where a yearly entry would go on to 16 May 2027.
TEST_F(MDayEvaluationTest, PeriodThreeIsNotifiedOnceAndThenHasNoFurtherOccurrence) {
    MDay("1", {2026, 5, 17, 9, 0, 1, 3});
    At(2026, 5, 10, 12, 0);
    std::string armedTimer, afterTimer;
    std::vector<DWORD> fired;
    RunInService([&] {
        EvaluationRig rig;
        Inside(rig.scheduler()).CheckMDays();
        armedTimer = rig.TimerDue(TIMER_ID_MDAY);
        SleepUntil(2026, 5, 16, 9, 0);
        Inside(rig.scheduler()).CheckMDays();
        fired = Ids(rig.TakeFiredMDays());
        afterTimer = rig.TimerDue(TIMER_ID_MDAY);
    });
    EXPECT_EQ(armedTimer, "2026-05-16 09:00");
    EXPECT_EQ(fired, std::vector<DWORD>{1});
    EXPECT_EQ(afterTimer, "none");
    EXPECT_EQ(LastNotified("1"), Packed(2026, 5, 17));
}

TEST_F(MDayEvaluationTest, RefusedPostIsPostedAgainAndTheMarkStillMoves) {
    MDay("1", {2026, 5, 17, 9, 0, 1, 0});
    MDay("2", {2026, 5, 17, 9, 0, 1, 0});
    SetDword(kMDayRoot, "1", u"LastNotified", 1);
    SetDword(kMDayRoot, "2", u"LastNotified", 1);
    At(2026, 5, 16, 9, 0);
    std::vector<DWORD> fired;
    RunInService([&] {
        EvaluationRig rig;
        // Makes a post to the notifier thread fail during the evaluation. The setting has to be
        // kept for OnFireRetry, which the test calls by hand.
        hs.faults().Arm("PostThreadMessageW", 1);
        Inside(rig.scheduler()).CheckMDays();
        Inside(rig.scheduler()).OnFireRetry();
        fired = Ids(rig.TakeFiredMDays());
    });
    EXPECT_EQ(fired, (std::vector<DWORD>{1, 2}));
    // With the mark moved on, another evaluation would not produce the notice again, so its
    // delivery rests on the retry.
    EXPECT_EQ(LastNotified("1"), Packed(2026, 5, 17));
    EXPECT_EQ(LastNotified("2"), Packed(2026, 5, 17));
}

}  // namespace
