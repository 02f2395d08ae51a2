// The oracle's judgement of snooze timers across a clock set, a time-zone
// change and a restart of the service: the rule's table, then lives as qvsim
// printed them that must be clean, and the wrong outputs they must catch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Campaign.h"
#include "SnoozeAcrossClock.h"
#include "StepMarker.h"
#include "unit/OutputEdits.h"
#include "unit/RecordedLife.h"

namespace qvsimcheck {
namespace {

struct NextShowingCase {
    const char* what;
    std::vector<SnoozeBreak> breaks;
    NextShowing::State state;
    LocalMs due;  // elapsed, when Due
};

// An alert shown at elapsed 100 s, local 07:00:00, with a three-minute snooze.
TEST(SnoozeAcrossClock, NextShowingFollowsTheRules) {
    const LocalMs shown = 100 * kSecond, at7 = MakeLocal(2026, 1, 5, 7, 0), interval = 180 * kSecond;
    const std::vector<NextShowingCase> cases = {
        {"nothing moves", {}, NextShowing::Due, shown + interval},
        {"the clock set forward an hour a minute in: a full interval from the change",
         {{SnoozeBreak::ClockSet, shown + 60 * kSecond, at7 + kHour + 60 * kSecond}}, NextShowing::Due,
         shown + 60 * kSecond + interval},
        {"the clock set back", {{SnoozeBreak::ClockSet, shown + 90 * kSecond, at7 - 30 * kMinute}}, NextShowing::Due,
         shown + 90 * kSecond + interval},
        {"the time-change start with no jump, 90 s in: a new minute, re-armed",
         {{SnoozeBreak::ClockSet, shown + 90 * kSecond, at7 + 90 * kSecond}}, NextShowing::Due,
         shown + 90 * kSecond + interval},
        {"the same 30 s in: the new time falls in the minute held, which keeps its seconds",
         {{SnoozeBreak::ClockSet, shown + 30 * kSecond, at7 + 30 * kSecond}}, NextShowing::Due, shown + interval},
        {"the clock set back 80 s two minutes in: the minute held, now 140 s away",
         {{SnoozeBreak::ClockSet, shown + 120 * kSecond, at7 + 40 * kSecond}}, NextShowing::Due,
         shown + 120 * kSecond + 140 * kSecond},
        {"two clock sets: the second re-arms the first's",
         {{SnoozeBreak::ClockSet, shown + 60 * kSecond, at7 + kHour},
          {SnoozeBreak::ClockSet, shown + 200 * kSecond, at7 - kHour}},
         NextShowing::Due, shown + 200 * kSecond + interval},
        {"a zone change drops it", {{SnoozeBreak::ZoneChanged, shown + 60 * kSecond, at7 + 2 * kHour}}, NextShowing::Never, 0},
        {"a restart drops it", {{SnoozeBreak::InstanceEnded, shown + 60 * kSecond, at7 + kMinute}}, NextShowing::Never, 0},
        {"a clock set, then a zone change",
         {{SnoozeBreak::ClockSet, shown + 60 * kSecond, at7 + kHour},
          {SnoozeBreak::ZoneChanged, shown + 200 * kSecond, at7 + kHour + 140 * kSecond}},
         NextShowing::Never, 0},
        {"a zone change after the expiry touches nothing",
         {{SnoozeBreak::ZoneChanged, shown + interval + 10 * kSecond, at7 + 2 * kHour}}, NextShowing::Due, shown + interval},
        {"a change the service may not have heard", {{SnoozeBreak::Unsure, shown + 60 * kSecond, at7 + kHour}},
         NextShowing::Unknown, 0},
        {"a change while the timer is being armed", {{SnoozeBreak::ClockSet, shown + kSecond, at7 + kHour}},
         NextShowing::Unknown, 0},
        {"a change at the expiry", {{SnoozeBreak::ZoneChanged, shown + interval - kSecond, at7 + kHour}},
         NextShowing::Unknown, 0},
    };
    for (const NextShowingCase& c : cases) {
        const NextShowing next = NextSnoozeShowing({shown, at7}, interval, c.breaks);
        EXPECT_EQ(next.state, c.state) << c.what;
        if (c.state == NextShowing::Due) {
            EXPECT_EQ(next.due, c.due) << c.what;
        }
    }
    // Held to within the arming's two seconds, until a re-arm sets it exactly.
    EXPECT_EQ(NextSnoozeShowing({shown, at7}, interval, {}).latest, shown + interval + 2 * kSecond);
    const std::vector<SnoozeBreak> set = {{SnoozeBreak::ClockSet, shown + 60 * kSecond, at7 + kHour + 60 * kSecond}};
    EXPECT_EQ(NextSnoozeShowing({shown, at7}, interval, set).latest, shown + 60 * kSecond + interval);
}

// Found by seed 1838: with the FM radio playing, each start of a sound waits
// two seconds for it, so each arming comes two seconds after its showing, and
// the fourth showing waits two more behind Gym's fire at the same second.
TEST(SnoozeAcrossClock, AShowingThatWaitsBehindAnotherAlertsFireIsOnTime) {
    const std::string life = MarkedScript("time 2028-03-19 05:18\nwait 500ms\n",
                                          {
                                              "alarm 5 Hour=6 Minute=46 Repeat=7 RepeatMask=51 Snooze=0 Name=Gym",
                                              "alarm 2 Hour=6 Minute=22 Repeat=0 Snooze=3 \"Sound Profile=1\" Name=Pills",
                                              "boot",
                                              "wait 1945s",
                                              "fmradio playing",
                                              "wait 2009s",
                                              "settime 2028-03-19 06:25:54",
                                              "wait 1459s",
                                          });
    const Verdict verdict = Judge(life, RecordedOutput("showing-behind-a-fire", life));
    for (const Violation& v : verdict.violations) ADD_FAILURE() << v.invariant << ": " << v.message;
    EXPECT_EQ(verdict.judgedSnoozes, 4);  // the fifth falls after the end
}

// Monday 2026-01-05: Daily (three-minute snooze) rings at 07:00 and the clock
// is set forward 40 minutes 90 s later, so it comes back three minutes after
// the change, five times. Later (one-minute snooze) rings at 08:30 and the
// zone moves an hour 20 s later: it never comes back.
std::string ClockAndZoneLife() {
    return MarkedScript("time 2026-01-05 06:50\nwait 500ms\n", {
                                                "alarm 1 Hour=7 Minute=0 Repeat=1 RepeatMask=127 Snooze=2 Name=Daily",
                                                "alarm 2 Hour=8 Minute=30 Repeat=1 RepeatMask=127 Snooze=1 Name=Later",
                                                "boot",
                                                "wait until 2026-01-05 07:01:30",
                                                "settime 2026-01-05 07:41:30",
                                                "wait 20m",
                                                "wait until 2026-01-05 08:30:20",
                                                "setzone +01:00",
                                                "wait 5m",
                                                "notifications",
                                            });
}

const std::string& ClockAndZoneOutput() {
    static const std::string output = RecordedOutput("clock-and-zone-life", ClockAndZoneLife());
    return output;
}

TEST(SnoozeAcrossClock, ALifeWithAClockSetAndAZoneChangeIsCleanAndJudged) {
    const Verdict verdict = Judge(ClockAndZoneLife(), ClockAndZoneOutput());
    for (const Violation& v : verdict.violations) ADD_FAILURE() << v.invariant << ": " << v.message;
    EXPECT_EQ(verdict.judgedSnoozes, 5);       // Daily's five showings after the change
    EXPECT_EQ(verdict.judgedSnoozeBreaks, 2);  // Daily's first, moved; Later's, dropped
}

TEST(SnoozeAcrossClock, CatchesATimerTheChangeDidNotMoveOrDrop) {
    struct Wrong {
        const char* what;
        std::string output;
    };
    const std::vector<Wrong> cases = {
        {"Daily back with the time it had left, as if not re-armed",
         EditLine(ClockAndZoneOutput(), "^@ 2026-01-05 07:44:30 (bubble 0x01000001 .*)$", 1, "@ 2026-01-05 07:43:00 $1")},
        {"Daily back a full interval after the change and again at once",
         EditLine(ClockAndZoneOutput(), "^@ 2026-01-05 07:44:30 (bubble 0x01000001 .*)$", 1,
                  "[QV][A/I] PersTimer/Snooze(21000001)\n[QV][A/I] nSnoozeCount = 2\n@ 2026-01-05 07:44:31 $1", true)},
        {"Later back after the zone change",
         EditLine(ClockAndZoneOutput(), "^@ 2026-01-05 09:30:45 sound stop$", 1,
                  "[QV][A/I] PersTimer/Snooze(21000002)\n[QV][A/I] nSnoozeCount = 1\n$&")},
    };
    ASSERT_TRUE(Judge(ClockAndZoneLife(), ClockAndZoneOutput()).violations.empty());
    for (const Wrong& wrong : cases)
        EXPECT_TRUE(Breaks(Judge(ClockAndZoneLife(), wrong.output), "snooze")) << wrong.what << " is not caught";
}

}  // namespace
}  // namespace qvsimcheck
