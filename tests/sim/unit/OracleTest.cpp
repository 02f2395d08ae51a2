// The oracle judged against a life written by hand: played through today's
// qvsim it must be clean, and every kind of wrong output made from its
// recording must be caught under the right invariant. The generator's promise (same seed, same bytes)
// is checked here too.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Campaign.h"
#include "Generator.h"
#include "Oracle.h"
#include "ScriptText.h"
#include "StepMarker.h"
#include "unit/OutputEdits.h"
#include "unit/RecordedLife.h"

namespace qvsimcheck {
namespace {

// Monday 2026-01-05: a daily alarm with a one-minute snooze, an alarm that is
// off at the same minute, a one-time alarm without snooze that the user
// dismisses, and a memorial day noticed a day ahead.
std::string HandWrittenLife() {
    const std::vector<std::string> steps = {
        "alarm 1 Hour=7 Minute=0 Repeat=1 RepeatMask=127 Snooze=1 Name=Daily",
        "alarm 2 Hour=7 Minute=0 Use=0 Name=Off",
        "alarm 3 Hour=7 Minute=30 Snooze=0 Name=Once",
        "mday 1 Name=Ann Year=2026 Month=1 Day=6 Hour=8 Minute=0 Notify=1",
        "boot",
        "wait 20m",
        "newest softkey Dismiss",
        "wait 25m",
        "newest softkey Dismiss",
        "wait 1d",
        "notifications",
    };
    return MarkedScript("time 2026-01-05 06:50\nwait 500ms\n", steps);
}

const std::string& LifeOutput() {
    static const std::string output = RecordedOutput("hand-written-life", HandWrittenLife());
    return output;
}

// The one oracle test that plays today's qvsim: a clean life stays clean.
TEST(Oracle, HandWrittenLifeIsCleanAndFullyJudged) {
    const CheckResult result = CheckScript(QVSIM_PATH, HandWrittenLife(), 120, true);
    for (const Violation& v : result.violations) ADD_FAILURE() << v.invariant << ": " << v.message;
    EXPECT_EQ(result.verdict.judgedRings, 3);    // Daily twice, Once once; Off never
    EXPECT_EQ(result.verdict.judgedNotices, 1);  // Ann, on 5 January at 08:00
    EXPECT_EQ(result.verdict.judgedSnoozes, 10); // five showings of each Daily alert
}

struct WrongOutput {
    const char* what;
    std::function<std::string(const std::string&)> make;
    const char* invariant;
};

TEST(Oracle, CatchesEachKindOfWrongOutput) {
    const std::vector<WrongOutput> cases = {
        {"the first ring lost", [](const std::string& o) { return EditLine(o, "OnFireAlarm: Daily 1$", 1, ""); },
         "ring-missing"},
        {"the alarm that is off rings",
         [](const std::string& o) { return EditLine(o, "OnFireAlarm: Daily 1$", 2, "OnFireAlarm: Off 2"); },
         "ring-extra"},
        {"a deleted alarm rings later",
         [](const std::string& o) { return EditLine(o, "OnFireAlarm: Daily 1$", 2, "OnFireAlarm: Once 3"); },
         "ring-extra"},
        {"one ring printed twice",
         [](const std::string& o) { return EditLine(o, "OnFireAlarm: Once 3$", 1, "OnFireAlarm: Once 3", true); },
         "ring-twice"},
        {"the dismissed one-time alarm kept",
         [](const std::string& o) { return EditLine(o, R"(^@ .* delete HKCU\\Software\\Harnova\\Clock\\Alarm\\3$)", 1, ""); },
         "one-time-delete"},
        {"a showing of the snooze lost", [](const std::string& o) { return EditLine(o, "nSnoozeCount = 3", 1, ""); },
         "snooze"},
        {"a sixth showing", [](const std::string& o) { return EditLine(o, "nSnoozeCount = 5", 1, "nSnoozeCount = 6"); },
         "snooze-limit"},
        {"the notice lost", [](const std::string& o) { return EditLine(o, "OnFireMDay: Ann 1$", 1, ""); }, "mday"},
        {"\"LastNotified\" going back",
         [](const std::string& o) { return EditLine(o, "LastNotified dword 1$", 1, "LastNotified dword 132776199"); },
         "last-notified"},
        {"a timer pending twice",
         [](const std::string& o) { return EditLine(o, R"(^  0x[0-9a-f]+ time .*AppArgTimer:268435456)", 1, "$&", true); },
         "notifications"},
        {"the alarm timer for the wrong minute",
         [](const std::string& o) { return EditLine(o, R"(^(  0x[0-9a-f]+ time 2026-01-07) 07:00:00)", 1, "$1 07:01:00"); },
         "notifications"},
        {"the memorial-day timer for the wrong minute",
         [](const std::string& o) { return EditLine(o, R"(^(  0x[0-9a-f]+ time 2027-01-05) 08:00:00)", 1, "$1 08:01:00"); },
         "notifications"},
    };
    ASSERT_TRUE(Judge(HandWrittenLife(), LifeOutput()).violations.empty());
    for (const WrongOutput& wrong : cases) {
        const Verdict verdict = Judge(HandWrittenLife(), wrong.make(LifeOutput()));
        EXPECT_TRUE(Breaks(verdict, wrong.invariant)) << wrong.what << " is not caught as " << wrong.invariant;
    }
}

// What the oracle cannot judge it leaves alone, and its verdict says why: the
// clock moved under the service, or moved while the service may not hear of
// it, or the alarms rang while the service had not read its settings since a
// failed call.
TEST(Oracle, AVerdictSaysWhyWhatItLeftAloneWasNotJudged) {
    const std::string opening = "time 2026-01-05 06:50\nwait 500ms\n";
    const std::string daily = "alarm 1 Hour=7 Minute=0 Repeat=1 RepeatMask=127 Snooze=0 Name=Daily";
    struct Case {
        const char* name;
        std::string life;
        const char* minutesWhy;  // the reason the 07:00 minute was not judged, if any
        const char* ringWhy;     // the reason its ring was not judged
    };
    const std::vector<Case> cases = {
        {"clock-set-untold", MarkedScript(opening, {daily, "boot", "time 2026-01-05 06:55", "wait 10m"}),
         "clock set untold", "clock set untold"},
        {"clock-change-unheard",
         MarkedScript(opening, {daily, "boot", "fail CeSetUserNotificationEx 3", "close QVWND:MainClass QVWND:MainWindow",
                                "wait 1m", "fail CeSetUserNotificationEx 0", "settime 2026-01-05 06:52:00", "wait 10m"}),
         "clock change unheard", "clock change unheard"},
        {"settings-unread-since-fault",
         MarkedScript(opening, {daily, "boot", "fail RegEnumKeyExW", "wait 5m", "fail RegEnumKeyExW 0", "wait 10m"}),
         nullptr, "settings unread since a fault"},
    };
    for (const Case& c : cases) {
        const Verdict verdict = Judge(c.life, RecordedOutput(c.name, c.life));
        for (const Violation& v : verdict.violations) ADD_FAILURE() << c.name << ": " << v.invariant << ": " << v.message;
        if (c.minutesWhy) {
            EXPECT_EQ(verdict.judgedRings, 0) << c.name;
            EXPECT_EQ(verdict.unjudgedMinutes, (std::map<std::string, long>{{c.minutesWhy, 1}})) << c.name;
        }
        EXPECT_EQ(verdict.observedFires, 1) << c.name;
        EXPECT_EQ(verdict.unjudgedFires, (std::map<std::string, long>{{c.ringWhy, 1}})) << c.name;
    }
}

TEST(Oracle, OutputEndingEarlyIsCaught) {
    const std::string output = LifeOutput();
    const Verdict verdict = Judge(HandWrittenLife(), output.substr(0, output.find(std::string(kMarkerAnswerPrefix) + "7")));
    EXPECT_TRUE(Breaks(verdict, "output"));
}

TEST(Generator, SameSeedSameScriptAndEveryCommandMarked) {
    EXPECT_EQ(GenerateScript(42, 5), GenerateScript(42, 5));
    EXPECT_NE(GenerateScript(42, 5), GenerateScript(43, 5));
    const std::vector<ScriptCommand> commands = ReadScript(GenerateScript(42, 5));
    ASSERT_GT(commands.size(), 20u);
    // Only the opening time and its half second stand before the first marker.
    for (size_t i = 2; i < commands.size(); ++i) EXPECT_GE(commands[i].marker, 0) << commands[i].text;
}

}  // namespace
}  // namespace qvsimcheck

namespace qvsimcheck {
namespace {

TEST(Campaign, AFrontEndThatEndsAtOnceIsAFailureNotACrashOfTheCheck) {
    const CheckResult result = CheckScript("/bin/false", GenerateScript(1, 1), 30, true);
    std::vector<std::string> names;
    for (const Violation& v : result.violations) names.push_back(v.invariant);
    EXPECT_EQ(names, (std::vector<std::string>{"exit-status", "output"}));
}

}  // namespace
}  // namespace qvsimcheck
