// The oracle judges a life by the same rules whatever the order of its
// threads: an order a preemptive phone may give (here, the restart after a
// close finding the old instance's mutex before that process has ended, and
// becoming the instance once it has) is judged clean, while the service that
// really stays down is still caught.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Campaign.h"
#include "Oracle.h"
#include "StepMarker.h"
#include "unit/OutputEdits.h"
#include "unit/RecordedLife.h"

namespace qvsimcheck {
namespace {

// The service closed at 06:55 and started again by itself; the Daily alarm
// at 07:00 rings from the new instance.
std::string ClosedLife() {
    return MarkedScript("time 2026-01-05 06:50\nwait 500ms\n",
                        {"alarm 1 Hour=7 Minute=0 Repeat=1 RepeatMask=127 Snooze=1 Name=Daily", "boot", "wait 5m",
                         "close QVWND:MainClass QVWND:MainWindow", "wait 20m", "newest softkey Dismiss", "wait 1m"});
}

const std::string& ClosedLifeOutput() {
    static const std::string output = RecordedOutput("closed-life", ClosedLife());
    return output;
}

// The restart's lines as a schedule can order them: it finds the mutex of the
// instance that is still ending and no window, the old process exits, and
// the restart's next try makes it the instance.
std::string RestartBeforeTheOldInstanceEnds(const std::string& output) {
    const std::string exitLine = "@ 2026-01-05 06:55:00 exit 100 1";
    std::string edited = EditLine(output, "^" + exitLine + "$", 1, "");
    return EditLine(edited, "^\\[QV\\]\\[A/I\\] _tWinMain Start TickCount : [0-9]+$", 2,
                    "[QV][A/D] ERROR_ALREADY_EXISTS\n[QV][A/D] CloseHandle(188)\n"
                    "[QV][A/D] Colud not find Window : QVWND:MainClass/QVWND:MainWindow\n" +
                        exitLine,
                    true);
}

TEST(OracleUnderSchedule, ARestartThatWaitsForTheEndingInstanceIsJudgedClean) {
    const Verdict plain = Judge(ClosedLife(), ClosedLifeOutput());
    for (const Violation& v : plain.violations) ADD_FAILURE() << "today's order: " << v.invariant << ": " << v.message;

    const std::string reordered = RestartBeforeTheOldInstanceEnds(ClosedLifeOutput());
    ASSERT_NE(reordered, ClosedLifeOutput());
    const Verdict verdict = Judge(ClosedLife(), reordered);
    for (const Violation& v : verdict.violations) ADD_FAILURE() << v.invariant << ": " << v.message;
    EXPECT_EQ(verdict.judgedRings, plain.judgedRings);
}

TEST(OracleUnderSchedule, ARestartThatNeverBecomesTheInstanceIsStillCaught) {
    // The restart gives up after its first try and no sweep follows.
    std::string edited = RestartBeforeTheOldInstanceEnds(ClosedLifeOutput());
    edited = EditLine(edited, " garbages cleared$", 2, "");
    EXPECT_TRUE(Breaks(Judge(ClosedLife(), edited), "service-down")) << edited;
}

// A restart whose CreateMutexW fails ends without a word of it; once it has
// ended it is no start that may still become the instance, so the sweep of a
// later zone change inside the instance is no new instance, and the dismissal
// that follows belongs to the alert it shows.
TEST(OracleUnderSchedule, AStartThatEndedIsNoLongerOneThatMayBecomeTheInstance) {
    const std::string life = MarkedScript(
        "time 2026-01-05 09:00\nwait 500ms\n",
        {"alarm 2 Hour=6 Minute=20 Repeat=0 RepeatMask=0 Snooze=2 Name=Standup", "boot", "fail CreateMutexW",
         "close QVWND:MainClass QVWND:MainWindow", "fail CreateMutexW 0", "settime 2026-10-15 23:57:47",
         "wait 23284s", "setzone -12:00", "newest softkey Dismiss"});
    const std::string output = RecordedOutput("start-that-ended", life);
    ASSERT_NE(output.find("CreateMutex failed"), std::string::npos) << output;
    ASSERT_NE(output.find("_OnSystemTimeZoneChanged"), std::string::npos) << output;
    for (const Violation& v : Judge(life, output).violations) ADD_FAILURE() << v.invariant << ": " << v.message;
}

}  // namespace
}  // namespace qvsimcheck
