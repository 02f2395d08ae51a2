// The oracle's judgement of alarms across failed platform calls: an episode's
// lost rings against the calls it made fail, none at all for a stretch of one
// call, then a life with two single failures as qvsim printed it, which must
// be clean, and the wrong outputs it must catch.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Campaign.h"
#include "FaultJudge.h"
#include "StepMarker.h"
#include "unit/OutputEdits.h"
#include "unit/RecordedLife.h"

namespace qvsimcheck {
namespace {

TEST(FaultJudge, AnEpisodeMayLoseNoMoreRingsThanItsFailedCallsAndAStretchNone) {
    FaultEpisodes faults;
    const LocalMs t = MakeLocal(2026, 1, 5, 7, 0);
    faults.Armed("PostThreadMessageW", 1, t);
    faults.Armed("RegEnumKeyExW", 2, t + kMinute);
    faults.Disarmed(t + kHour);
    EXPECT_FALSE(faults.CurrentIsStretch());
    faults.Armed("FindWindowW", kLongestStretch, t + 2 * kHour);
    EXPECT_TRUE(faults.CurrentIsStretch());
    EXPECT_EQ(faults.Current(), 1);
    EXPECT_FALSE(faults.Judge(0, {"a", "b", "c"}));
    EXPECT_TRUE(faults.Judge(0, {"a", "b", "c", "d"}));
    EXPECT_FALSE(faults.Judge(1, {}));
    EXPECT_TRUE(faults.Judge(1, {"a"}));
    EXPECT_FALSE(faults.Judge(-1, {"a", "b"}));
    // The sound failing for good costs no ring at all.
    faults.Disarmed(t + 3 * kHour);
    faults.Armed("PlaySoundScript", 100000, t + 4 * kHour);
    EXPECT_FALSE(faults.CurrentIsStretch());
    EXPECT_TRUE(faults.Judge(2, {"a"}));
    // One failure more than a stretch is judged by its count.
    faults.Disarmed(t + 5 * kHour);
    faults.Armed("RegEnumKeyExW", kLongestStretch + 1, t + 6 * kHour);
    EXPECT_FALSE(faults.CurrentIsStretch());
    EXPECT_FALSE(faults.Judge(3, {"a"}));
    faults.Disarmed(t + 7 * kHour);
    faults.Armed("FindWindowW", 1, t + 8 * kHour);
    EXPECT_EQ(faults.StretchesOfEachCall(), (std::map<std::string, long>{{"FindWindowW", 2}}));
}

// Monday 2026-01-05: First at 07:00 and Second at 07:30, daily. The notifier
// refuses one thread message (First's fire, posted again two seconds later)
// until 07:45; the next morning the system refuses one timer from 06:59:30 to
// 07:05 (the 07:30 timer set at First's ring, set again a minute later).
// Every minute while a call is armed is exposed; each is a stretch of one
// call, so the first minutes after are held to the ordinary rules.
std::string FaultLife() {
    return MarkedScript("time 2026-01-05 06:50\nwait 500ms\n",
                        {
                            "alarm 1 Hour=7 Minute=0 Repeat=1 RepeatMask=127 Snooze=0 Name=First",
                            "alarm 2 Hour=7 Minute=30 Repeat=1 RepeatMask=127 Snooze=0 Name=Second",
                            "boot",
                            "fail PostThreadMessageW",
                            "wait until 2026-01-05 07:45",
                            "fail PostThreadMessageW 0",
                            "wait until 2026-01-06 06:59:30",
                            "fail CeSetUserNotificationEx",
                            "wait until 2026-01-06 07:05",
                            "fail CeSetUserNotificationEx 0",
                            "wait until 2026-01-06 07:40",
                            "notifications",
                        });
}

const std::string& FaultLifeOutput() {
    static const std::string output = RecordedOutput("fault-life", FaultLife());
    return output;
}

TEST(FaultJudge, ALifeWithTwoSingleFailuresIsCleanAndJudged) {
    const Verdict verdict = Judge(FaultLife(), FaultLifeOutput());
    for (const Violation& v : verdict.violations) ADD_FAILURE() << v.invariant << ": " << v.message;
    EXPECT_EQ(verdict.judgedRings, 4);
    EXPECT_EQ(verdict.judgedRingsUnderFaults, 3);
    EXPECT_EQ(verdict.observedFires, 4);  // First's on the 5th late, after the refused message
    EXPECT_EQ(verdict.judgedStretches,
              (std::map<std::string, long>{{"CeSetUserNotificationEx", 1}, {"PostThreadMessageW", 1}}));
}

TEST(FaultJudge, CatchesMoreLostRingsThanTheFailedCallsCouldCost) {
    struct Wrong {
        const char* what;
        std::string output;
    };
    const std::vector<Wrong> cases = {
        {"First lost on the 5th, unsaid", EditLine(FaultLifeOutput(), "OnFireAlarm: First 1$", 1, "")},
        {"Second lost too on the 5th", EditLine(FaultLifeOutput(), "OnFireAlarm: Second 2$", 1, "")},
        {"both lost on the 6th",
         EditLine(EditLine(FaultLifeOutput(), "OnFireAlarm: First 1$", 1, ""), "OnFireAlarm: Second 2$", 2, "")},
    };
    ASSERT_TRUE(Judge(FaultLife(), FaultLifeOutput()).violations.empty());
    for (const Wrong& wrong : cases)
        EXPECT_TRUE(Breaks(Judge(FaultLife(), wrong.output), "fault-cost")) << wrong.what << " is not caught";
    // A ring a stretch cost is forgiven where the service says it was lost.
    const std::string said = EditLine(FaultLifeOutput(), "^\\[QV\\]\\[A/I\\] OnFireAlarm: First 1$", 1,
                                      "[QV][A/E] Alarm lost, the notifier took no fire: First 1");
    EXPECT_FALSE(Breaks(Judge(FaultLife(), said), "fault-cost"));
}

// A minute rung late after a failed call and the same local minute again
// after the clock is set back a day: the later ring answers only its own
// minute.
TEST(FaultJudge, ARingAfterTheClockIsSetBackAnswersOnlyItsOwnMinute) {
    const std::string life = MarkedScript("time 2026-01-05 06:50\nwait 500ms\n",
                                          {
                                              "alarm 1 Hour=7 Minute=0 Repeat=1 RepeatMask=127 Snooze=0 Name=First",
                                              "boot",
                                              "fail PostThreadMessageW",
                                              "wait until 2026-01-05 07:10",
                                              "fail PostThreadMessageW 0",
                                              "wait until 2026-01-06 07:10",
                                              "settime 2026-01-05 06:50:00",
                                              "wait until 2026-01-05 07:10",
                                              "notifications",
                                          });
    const std::string output = RecordedOutput("ring-after-clock-set-back", life);
    const Verdict verdict = Judge(life, output);
    for (const Violation& v : verdict.violations) ADD_FAILURE() << v.invariant << ": " << v.message;
    EXPECT_EQ(verdict.judgedRings, 3);
    EXPECT_EQ(verdict.observedFires, 3);
    const std::string lastLost = EditLine(output, "OnFireAlarm: First 1$", 3, "");
    EXPECT_TRUE(Breaks(Judge(life, lastLost), "heal"));
}

// A start that cannot make its mutex exits at once: the sweep of a zone
// change in the running instance after it is no new instance, so the
// dismissal of the one-time alarm shown before still counts.
TEST(FaultJudge, AStartThatCannotMakeItsMutexIsNoNewInstance) {
    const std::string life = MarkedScript("time 2026-01-05 06:50\nwait 500ms\n",
                                          {"boot", "alarm 3 Hour=7 Minute=0 Snooze=3 Name=Once", "fail CreateMutexW",
                                           "start AppArgTzChanged", "fail CreateMutexW 0", "wait until 07:01",
                                           "setzone +05:45", "newest softkey Dismiss", "wait 1m", "notifications"});
    const std::string output = RecordedOutput("mutex-start-no-instance", life);
    for (const Violation& v : Judge(life, output).violations) ADD_FAILURE() << v.invariant << ": " << v.message;
    EXPECT_NE(output.find("delete HKCU\\Software\\Harnova\\Clock\\Alarm\\3"), std::string::npos);
}

// A failed read of one notification during the sweep of the instance started
// after a close leaves that notification pending beside its new twin, as the
// rules allow: the fault armed then touches the new instance too.
TEST(FaultJudge, ASweepThatCouldNotReadANotificationMayLeaveItsTwin) {
    const std::string life = MarkedScript("time 2026-01-05 06:50\nwait 500ms\n",
                                          {"boot", "fail CeGetUserNotification", "close QVWND:MainClass QVWND:MainWindow",
                                           "wait 1s", "notifications"});
    for (const Violation& v : Judge(life, RecordedOutput("sweep-twin", life)).violations)
        ADD_FAILURE() << v.invariant << ": " << v.message;
}

}  // namespace
}  // namespace qvsimcheck
