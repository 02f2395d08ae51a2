// Lives in which a failed platform call leaves the service in a state the
// rules allow, judged clean (as recorded from qvsim): the oracle must not take
// them for faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Oracle.h"
#include "StepMarker.h"
#include "unit/RecordedLife.h"

namespace qvsimcheck {
namespace {

void ExpectClean(const std::string& name, const std::string& script, const char* what) {
    const Verdict verdict = Judge(script, RecordedOutput(name, script));
    for (const Violation& v : verdict.violations) ADD_FAILURE() << what << ": " << v.invariant << ": " << v.message;
}

TEST(OracleAfterFaults, AnAlertWhoseReShowWasRefusedIsGoneThoughItsBubbleStays) {
    // The one-time alarm's first bubble stays when its re-show is refused; a
    // Dismiss of that bubble (after a Clock edit, read by the service) reaches
    // no alert, so the alarm is not deleted.
    ExpectClean("refused-reshow", MarkedScript("time 2026-01-05 06:58\nwait 500ms\n",
                             {"alarm 1 Hour=7 Minute=0 Snooze=1 Name=Once", "boot", "wait 2m", "fail SHNotificationAdd",
                              "wait 1m", "fail SHNotificationAdd 0",
                              "alarm 2 Hour=12 Minute=0 Name=Other", "newest softkey Dismiss", "wait 1m", "notifications"}),
                "a refused re-show");
}

TEST(OracleAfterFaults, AClockChangeHandledTwiceStartsLastNotifiedOverTwice) {
    // With the start-up sweep's reads failing, the old instance's clock-change
    // notification stays beside the new one's: each change reaches the
    // service twice, and each time "LastNotified" starts over.
    ExpectClean("clock-change-heard-twice", MarkedScript("time 2029-09-01 09:00\nwait 500ms\n",
                             {"mday 3 Name=Standup Year=2029 Month=9 Day=9 Hour=9 Minute=41 Notify=3", "boot",
                              "fail CeGetUserNotification 3", "close QVWND:MainClass QVWND:MainWindow", "wait 1m",
                              "settime 2029-09-05 15:07:39", "wait 1m"}),
                "a clock change handled twice");
}

TEST(OracleAfterFaults, AnInstanceStartedWhileASweepReadFailsMayKeepAnOldRegistration) {
    // The new instance's sweep cannot read the old registrations: the old
    // clock-change notification stays pending beside the new one (seed 1545).
    ExpectClean("sweep-could-not-read", MarkedScript("time 2026-01-05 09:00\nwait 500ms\n",
                             {"boot", "fail CeGetUserNotification 3", "close QVWND:MainClass QVWND:MainWindow", "wait 1m",
                              "fail CeGetUserNotification 0", "wait 1m", "notifications"}),
                "a sweep that could not read");
}

}  // namespace
}  // namespace qvsimcheck
