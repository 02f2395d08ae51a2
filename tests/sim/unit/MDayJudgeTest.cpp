// The oracle's memorial-day rules for entries whose "LastNotified" was written:
// where the notices go on from, one late notice for a gap of any length, and a
// life as qvsim printed it judged clean, with a flood of late notices, a lost
// late notice and a lost notice on time each caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Campaign.h"
#include "MDayJudge.h"
#include "Oracle.h"
#include "StepMarker.h"
#include "unit/RecordedLife.h"

namespace qvsimcheck {
namespace {

constexpr uint32_t Packed(int year, int month, int day) {
    return static_cast<uint32_t>(year) << 16 | static_cast<uint32_t>(month) << 8 | static_cast<uint32_t>(day);
}

std::string Text(const std::optional<CivilDate>& date) {
    if (!date) return "none";
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
    return text;
}

MDayRule Rule(int year, int month, int day, uint32_t notify, uint32_t period) {
    MDayRule rule;
    rule.year = year;
    rule.month = month;
    rule.day = day;
    rule.hour = 9;
    rule.notify = notify;
    rule.period = period;
    return rule;
}

TEST(MDayJudge, TheMarkSaysWhereTheNoticesGoOnFrom) {
    struct Case {
        const char* what;
        MDayRule rule;
        uint32_t lastNotified;
        const char* first;  // the occurrence to notify next, seen on 2030-03-01 12:00
    } cases[] = {
        {"never looked at: the gone ones passed over", Rule(2030, 2, 5, 4, 2), 0, "2030-03-05"},
        {"armed: the first however late", Rule(2029, 6, 1, 1, 0), 1, "2029-06-01"},
        {"weekly: one week after the mark, on the mark's weekday", Rule(2030, 2, 5, 4, 2), Packed(2026, 4, 14),
         "2026-04-21"},
        {"monthly on its day", Rule(2026, 1, 14, 1, 1), Packed(2026, 4, 14), "2026-05-14"},
        {"monthly, the mark on another day: never", Rule(2026, 1, 20, 1, 1), Packed(2026, 4, 14), "none"},
        {"monthly, a 31st carried into the 1st", Rule(2026, 1, 1, 1, 1), Packed(2026, 3, 31), "2026-05-01"},
        {"yearly, the mark on another day: never", Rule(2026, 5, 17, 1, 0), Packed(2026, 4, 14), "none"},
        {"yearly 29 February waits for a leap year", Rule(2024, 2, 29, 1, 0), Packed(2024, 2, 29), "2028-02-29"},
    };
    const LocalMs now = MakeLocal(2030, 3, 1, 12, 0);
    for (const Case& c : cases) {
        const NotifiedMark mark = ReadNotifiedMark(c.lastNotified);
        std::optional<CivilDate> handled;
        EXPECT_EQ(Text(FirstToNotify(c.rule, mark, now, &handled)), c.first) << c.what;
        // Only an entry never looked at passes occurrences over here.
        EXPECT_EQ(Text(handled), c.lastNotified == 0 ? "2030-02-26" : "none") << c.what;
    }
    EXPECT_EQ(ReadNotifiedMark(Packed(1, 4, 14)).kind, NotifiedMark::Unfollowed);
    EXPECT_EQ(ReadNotifiedMark(Packed(2026, 13, 1)).kind, NotifiedMark::Unfollowed);
}

TEST(MDayJudge, AGapOfAnyLengthGivesOneLateNotice) {
    struct Case {
        const char* what;
        CivilDate next;
        LocalMs at;
        int given;
        const char* nextAfter;
        const char* handled;  // the last occurrence notified or passed over
    } cases[] = {
        {"four years behind", {2026, 4, 21}, MakeLocal(2030, 3, 1, 12, 0), 1, "2030-03-05", "2030-02-26"},
        {"one week behind", {2030, 2, 26}, MakeLocal(2030, 3, 1, 12, 0), 1, "2030-03-05", "2030-02-26"},
        {"on time", {2030, 3, 5}, MakeLocal(2030, 3, 5, 9, 0), 1, "2030-03-12", "2030-03-05"},
        {"late, and the next notice in this very minute", {2030, 2, 26}, MakeLocal(2030, 3, 5, 9, 0), 2,
         "2030-03-12", "2030-03-05"},
        {"not yet", {2030, 3, 5}, MakeLocal(2030, 3, 5, 8, 59), 0, "2030-03-05", "none"},
    };
    const MDayRule weekly = Rule(2026, 4, 14, 4, 2);
    for (const Case& c : cases) {
        std::optional<CivilDate> next = c.next;
        std::optional<CivilDate> handled;
        EXPECT_EQ(NoticesGivenAt(weekly, &next, c.at, &handled), c.given) << c.what;
        EXPECT_EQ(Text(next), c.nextAfter) << c.what;
        EXPECT_EQ(Text(handled), c.handled) << c.what;
    }
}

// A weekly entry (Tuesdays 09:00, noticed on the day) seen at boot, then the
// Clock writes a "LastNotified" four years behind: one late notice, then the
// next on time. A yearly entry written armed, its notice a year gone: one late
// notice at boot.
std::string MarkedLife() {
    const std::vector<std::string> steps = {
        "mday 1 Name=Pills Year=2030 Month=2 Day=19 Hour=9 Minute=0 Notify=4 Repeat=2",
        "mday 2 Name=Ann Year=2029 Month=3 Day=1 Hour=8 Minute=0 Notify=1 LastNotified=1",
        "boot",
        "wait 10m",
        "mday 1 LastNotified=132776974",
        "wait 5d",
        "notifications",
    };
    return MarkedScript("time 2030-03-01 11:50\nwait 500ms\n", steps);
}

bool Breaks(const Verdict& verdict, const char* invariant) {
    return std::any_of(verdict.violations.begin(), verdict.violations.end(),
                       [invariant](const Violation& v) { return v.invariant == invariant; });
}

// The output with the n-th line containing text dropped, or doubled.
std::string WithLine(const std::string& output, const std::string& text, int n, bool doubled) {
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = output.find(text, i == 0 ? 0 : at + 1);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no line " << n << " with " << text;
            return output;
        }
    }
    const size_t begin = output.rfind('\n', at) + 1;
    const size_t end = output.find('\n', at) + 1;
    const std::string line = output.substr(begin, end - begin);
    return output.substr(0, begin) + (doubled ? line + line : "") + output.substr(end);
}

TEST(MDayJudge, AWrittenMarkIsJudgedAndEachWrongCatchUpCaught) {
    const std::string output = RecordedOutput("marked-life", MarkedLife());
    const Verdict verdict = Judge(MarkedLife(), output);
    for (const Violation& v : verdict.violations) ADD_FAILURE() << v.invariant << ": " << v.message;
    EXPECT_EQ(verdict.judgedNotices, 3);  // Ann late at boot; Pills late, then on 5 March
    struct Wrong {
        const char* what;
        int n;  // of the "OnFireMDay: Pills 1" lines
        bool doubled;
    } wrongs[] = {
        {"a second late notice for the same gap", 1, true},
        {"the late notice lost", 1, false},
        {"the notice on time lost", 2, false},
    };
    for (const Wrong& wrong : wrongs) {
        const Verdict wrongVerdict = Judge(MarkedLife(), WithLine(output, "OnFireMDay: Pills 1", wrong.n, wrong.doubled));
        EXPECT_TRUE(Breaks(wrongVerdict, "mday")) << wrong.what << " is not caught";
    }
    const Verdict lostAnn = Judge(MarkedLife(), WithLine(output, "OnFireMDay: Ann 2", 1, false));
    EXPECT_TRUE(Breaks(lostAnn, "mday")) << "the armed entry's late notice lost is not caught";
    // The notice on 5 March recorded as if 12 March had been handled too.
    std::string markTooFar = output;
    const std::string onTime = "LastNotified dword " + std::to_string(Packed(2030, 3, 5)) + "\n";
    const size_t at = markTooFar.rfind(onTime);
    ASSERT_NE(at, std::string::npos);
    markTooFar.replace(at, onTime.size(), "LastNotified dword " + std::to_string(Packed(2030, 3, 12)) + "\n");
    EXPECT_TRUE(Breaks(Judge(MarkedLife(), markTooFar), "last-notified")) << "a mark run ahead is not caught";
}

// Pills (Tuesdays 12:30, noticed on the day) is noticed; then the Clock writes
// a "LastNotified" the service cannot read (a string), which ends the oracle's
// judging of the entry, and a zone change sets the clock back two hours. The
// service reads the entry as never looked at and gives the notice again when
// 12:30 comes round a second time (seed 2777). Opened by `boot`, or, as in a
// shrunk script, by a start the oracle does not follow.
std::string ZoneBackLife(const std::string& opening) {
    const std::vector<std::string> steps = {
        "mday 1 Name=Pills Year=2030 Month=3 Day=5 Hour=12 Minute=30 Notify=4 Repeat=2",
        opening,
        "wait 40m",
        "reg setraw \"HKCU\\Software\\Harnova\\Clock\\Memorial Day\\1\" LastNotified 1 3100",
        "setzone -02:00",
        "wait 2h",
        "notifications",
    };
    return MarkedScript("time 2030-03-05 12:00\nwait 500ms\n", steps);
}

TEST(MDayJudge, JudgingEndsAtItsMomentWhateverTheLocalClockSaysLater) {
    const std::string output = RecordedOutput("zone-back-life", ZoneBackLife("boot"));
    const Verdict verdict = Judge(ZoneBackLife("boot"), output);
    for (const Violation& v : verdict.violations) ADD_FAILURE() << v.invariant << ": " << v.message;
    EXPECT_EQ(verdict.judgedNotices, 1);
    // Both notices are in the output at 12:30, and the first is still judged.
    const Verdict doubled = Judge(ZoneBackLife("boot"), WithLine(output, "OnFireMDay: Pills 1", 1, true));
    EXPECT_TRUE(Breaks(doubled, "mday")) << "a doubled notice before the judging ended is not caught";
    const Verdict lost = Judge(ZoneBackLife("boot"), WithLine(output, "OnFireMDay: Pills 1", 1, false));
    EXPECT_TRUE(Breaks(lost, "mday")) << "the notice before the judging ended, lost, is not caught";

    const std::string unbootedLife = ZoneBackLife("start AppArgTimeChanged");
    const Verdict unbooted = Judge(unbootedLife, RecordedOutput("zone-back-life-unbooted", unbootedLife));
    for (const Violation& v : unbooted.violations) ADD_FAILURE() << "with no boot: " << v.invariant << ": " << v.message;
}

// Pills is noticed at 12:30; then the service's window is closed while its
// restart cannot make its mutex, so no instance runs when the clock is set
// back to 12:10. The start the change brings becomes the instance and reads
// the marks it wrote, as at any start: no second notice is due, however the
// clock went back while nobody heard it.
std::string ClockBackUnheardLife() {
    const std::vector<std::string> steps = {
        "mday 1 Name=Pills Year=2030 Month=3 Day=5 Hour=12 Minute=30 Notify=4 Repeat=2",
        "boot",
        "wait 40m",
        "fail CreateMutexW",
        "close QVWND:MainClass QVWND:MainWindow",
        "wait 1m",
        "fail CreateMutexW 0",
        "wait 1m",
        "settime 2030-03-05 12:10",
        "wait 40m",
        "notifications",
    };
    return MarkedScript("time 2030-03-05 12:00\nwait 500ms\n", steps);
}

TEST(MDayJudge, AClockSetBackWithNoInstanceRunningStartsNoSeriesAfresh) {
    const std::string script = ClockBackUnheardLife();
    const std::string output = RecordedOutput("clock-back-no-instance", script);
    ASSERT_NE(output.find("No previous instance"), std::string::npos) << "the change's start found an instance";
    const Verdict verdict = Judge(script, output);
    for (const Violation& v : verdict.violations) ADD_FAILURE() << v.invariant << ": " << v.message;
    EXPECT_EQ(verdict.judgedNotices, 1);
}

}  // namespace
}  // namespace qvsimcheck
