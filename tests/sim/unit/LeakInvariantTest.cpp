// The leak invariant judged against a short life written by hand: as qvsim
// printed it, it is clean, and each kind of leak fabricated in its output
// (a handle, a window or a key handle more than at boot, a menu without its
// icon; something held for a process that has ended) is caught. The generator gives every life the
// baseline after its first boot and a quiet end.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Campaign.h"
#include "Generator.h"
#include "LeakInvariant.h"
#include "Oracle.h"
#include "ScriptText.h"
#include "StepMarker.h"
#include "unit/RecordedLife.h"

namespace qvsimcheck {
namespace {

// An alarm rings, is snoozed and dismissed, the service is closed and comes
// back; at the end nothing is due and no bubble shows.
std::string QuietLife() {
    const std::vector<std::string> steps = {
        "alarm 1 Hour=7 Minute=0 Repeat=1 RepeatMask=127 Snooze=1 Name=Daily",
        "boot",
        "resources",
        "wait 10m",
        "newest softkey Snooze",
        "wait 1m",
        "newest softkey Dismiss",
        "close QVWND:MainClass QVWND:MainWindow",
        "start",
        "wait 10m",
        "resources",
        "notifications",
    };
    return MarkedScript("time 2026-01-05 06:55\nwait 500ms\n", steps);
}

const std::string& QuietOutput() {
    static const std::string output = RecordedOutput("quiet-life", QuietLife());
    return output;
}

long Leaks(const Verdict& verdict) {
    long n = 0;
    for (const Violation& v : verdict.violations) n += v.invariant == "leak";
    return n;
}

// The n-th (from 1) line matching pattern, with the match replaced.
std::string Edit(const std::string& text, const std::string& pattern, int n, const std::string& replacement) {
    const std::regex re(pattern);
    std::string out;
    int seen = 0;
    for (const std::string& line : SplitLines(text))
        out += (std::regex_search(line, re) && ++seen == n ? std::regex_replace(line, re, replacement) : line) + "\n";
    EXPECT_GE(seen, n) << "no line " << n << " matches " << pattern;
    return out;
}

TEST(LeakInvariant, AQuietEndLikeTheBootIsCleanAndJudged) {
    const Verdict verdict = Judge(QuietLife(), QuietOutput());
    for (const Violation& v : verdict.violations) ADD_FAILURE() << v.invariant << ": " << v.message;
    EXPECT_EQ(verdict.judgedQuietEnds, 1);
    EXPECT_EQ(verdict.judgedRings, 1);
}

TEST(LeakInvariant, CatchesWhatIsHeldBeyondTheBootAndWhatEndedProcessesHold) {
    const std::string service = R"(^(  process \d+ "\\Windows\\Quorvale\.exe": )handles 7 windows 2 keys 0$)";
    const struct {
        const char* what;
        std::string pattern;
        int n;
        std::string replacement;
    } cases[] = {
        {"a handle more at the end", service, 2, "$1handles 8 windows 2 keys 0"},
        {"a window more at the end", service, 2, "$1handles 7 windows 3 keys 0"},
        {"a key handle more at the end", service, 2, "$1handles 7 windows 2 keys 1"},
        {"a key handle less at the end", service, 2, "$1handles 6 windows 2 keys 0"},
        {"a menu kept without its icon at the end", R"(^(  loaded \d+: )menus 0 icons 0$)", 4, "$1menus 1 icons 0"},
        {"an ended process holding a window", "^  ended: windows 0 keys 0$", 2, "  ended: windows 1 keys 0"},
        {"an ended process holding a key handle", "^  ended: windows 0 keys 0$", 2, "  ended: windows 0 keys 2"},
        {"an ended process holding something at boot", "^  ended: windows 0 keys 0$", 1, "  ended: windows 0 keys 1"},
    };
    ASSERT_EQ(Leaks(Judge(QuietLife(), QuietOutput())), 0);
    for (const auto& c : cases)
        EXPECT_EQ(Leaks(Judge(QuietLife(), Edit(QuietOutput(), c.pattern, c.n, c.replacement))), 1) << c.what;
    // What a reproducer expects after the step that asked: the boot's counts.
    const Verdict verdict = Judge(QuietLife(), Edit(QuietOutput(), cases[0].pattern, 2, cases[0].replacement));
    ASSERT_EQ(verdict.violations.size(), 1u);
    EXPECT_EQ(verdict.violations[0].step, 11);
    EXPECT_EQ(verdict.violations[0].expects,
              std::vector<std::string>{R"("\Windows\Quorvale.exe\": handles 7 windows 2 keys 0")"});
}

LeakMoment Moment(long pid, bool quiet, const char* when) {
    LeakMoment moment;
    moment.servicePid = pid;
    moment.quiet = quiet;
    moment.faultFree = true;
    moment.when = when;
    return moment;
}

TEST(LeakInvariant, OnlyAQuietMomentOfTheServiceIsHeldToTheBaseline) {
    HeldResources boot;
    boot.processes = {{1, "\\Windows\\nk.exe", 0, 0, 0, 0, 0}, {100, "\\Windows\\Quorvale.exe", 7, 2, 0, 0, 0}};
    HeldResources later = boot;
    later.processes[0].windows = 3;  // other programs' windows are not the service's
    later.processes[1].handles = 9;
    std::vector<Violation> violations;
    LeakInvariant invariant;
    invariant.Observe(boot, Moment(100, true, "boot"), &violations);
    invariant.Observe(later, Moment(100, false, "while a fault is armed"), &violations);
    invariant.Observe(later, Moment(-1, true, "with the service closed"), &violations);
    EXPECT_TRUE(violations.empty());
    EXPECT_EQ(invariant.judgedQuietMoments(), 0);
    later.processes[1].handles = 7;
    later.processes[1].menus = later.processes[1].icons = 2;  // two alerts still alive
    invariant.Observe(later, Moment(100, true, "at the end"), &violations);
    EXPECT_TRUE(violations.empty());
    EXPECT_EQ(invariant.judgedQuietMoments(), 1);
    // A menu kept without its icon: half an alert left behind.
    later.processes[1].icons = 1;
    invariant.Observe(later, Moment(100, true, "at the end"), &violations);
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_NE(violations[0].message.find("2 menus but 1 icons"), std::string::npos) << violations[0].message;
}

TEST(LeakInvariant, AnAnswerCutShortIsNotRead) {
    const std::vector<std::string> whole = {"  process 100 \"\\Windows\\Quorvale.exe\": handles 7 windows 2 keys 0",
                                            "  loaded 100: menus 1 icons 1", "  ended: windows 0 keys 0",
                                            "  notifications 2", "  bubbles 1"};
    const std::optional<HeldResources> held = ReadResources(whole);
    ASSERT_TRUE(held);
    ASSERT_EQ(held->processes.size(), 1u);
    EXPECT_EQ(held->processes[0].path, "\\Windows\\Quorvale.exe");
    EXPECT_EQ(held->processes[0].handles, 7);
    EXPECT_EQ(held->processes[0].menus, 1);
    EXPECT_EQ(held->notifications, 2);
    EXPECT_EQ(held->bubbles, 1);
    EXPECT_FALSE(ReadResources({whole.begin(), whole.end() - 1}));
}

// Every generated life takes the baseline right after its first boot and ends
// quietly: no fault left armed, the bubbles answered, then `resources`.
TEST(Generator, EveryLifeHasItsBaselineAndAQuietEnd) {
    for (uint64_t seed : {1u, 7u, 85u, 226u}) {
        const std::vector<ScriptCommand> commands = ReadScript(GenerateScript(seed, 3));
        std::vector<std::string> verbs;
        for (const ScriptCommand& c : commands) verbs.push_back(c.text);
        const auto boot = std::find(verbs.begin(), verbs.end(), "boot");
        ASSERT_NE(boot, verbs.end());
        EXPECT_EQ(*(boot + 1), "resources") << "seed " << seed;
        ASSERT_GE(verbs.size(), 3u);
        EXPECT_EQ(verbs[verbs.size() - 2], "resources") << "seed " << seed;
        EXPECT_EQ(verbs.back(), "notifications");
        std::map<std::string, bool> armed;
        for (const ScriptCommand& c : commands)
            if (c.words[0] == "fail" && c.words.size() >= 2)
                armed[c.words[1]] = !(c.words.size() >= 3 && c.words[2] == "0");
        for (const auto& [call, on] : armed) EXPECT_FALSE(on) << "seed " << seed << " ends with " << call << " failing";
        EXPECT_EQ(GenerateScript(seed, 3), GenerateScript(seed, 3));
    }
}

}  // namespace
}  // namespace qvsimcheck
