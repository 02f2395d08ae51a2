// What a run shows a person: the events view, narration, the clock, the
// echo of each command, the summary of expectations met and the help of
// each command.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "CommandExamples.h"
#include "Commands.h"
#include "Session.h"
#include "apps/ClockApp.h"
#include "support/PlayScript.h"

namespace qvsim {
namespace {

using qvtest::Played;

// Shared entry for the tests below; with no options given a script runs under the SessionOptions
// defaults, which print the full trace.
Played Play(const std::string& script, SessionOptions options = {}) { return qvtest::PlayScript(script, options); }

// Splits at newlines and drops them. A final newline adds no empty last entry, while blank lines
// in between are kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The clock starts a minute before the alarm and stops ten seconds after it, so the alarm fires
// within the wait. One expectation looks for a trace line and the other for an event, and the
// closing bubbles adds an answer line, so the scene yields all three kinds of output that the
// views treat differently.
const char kAlarmScene[] =
    "time 2026-01-05 06:59\n"
    "alarm 1 Hour=7 Minute=0 Name=Up\n"
    "boot\n"
    "wait until 07:00:10\n"
    "expect \"OnFireAlarm: Up 1\"\n"
    "expect \"bubble 0x01000001\"\n"
    "bubbles\n";

TEST(Views, TheEventsViewLeavesOutTheTraceButExpectationsStillSeeIt) {
    const Played all = Play(kAlarmScene);
    SessionOptions eventsOnly;
    eventsOnly.eventsOnly = true;
    const Played events = Play(kAlarmScene, eventsOnly);
    ASSERT_EQ(all.status, kExitOk) << all.output;
    EXPECT_EQ(events.status, kExitOk) << events.output;

    // The events view is the full view without the trace lines, the answer of bubbles kept.
    std::string expected;
    // Event lines start with "@ " and the answer of bubbles with two spaces and an id; everything
    // else in the full view counts as trace. A new kind of event line with another prefix would
    // have to be added here.
    for (const std::string& line : Lines(all.output))
        if (line.starts_with("@ ") || line.starts_with("  0x")) expected += line + "\n";
    EXPECT_EQ(events.output, expected);
    // These two checks keep the comparison from passing on empty ground: the full run did contain
    // trace, and the events run did contain the bubble.
    EXPECT_NE(all.output.find("OnFireAlarm: Up 1"), std::string::npos);
    EXPECT_NE(events.output.find("bubble 0x01000001 \"Ring\""), std::string::npos);
}

TEST(Views, ThreadTagsPrecedeThePhonesLinesOnlyAndExpectationsReadPastThem) {
    const Played all = Play(kAlarmScene);
    SessionOptions tagged;
    tagged.threadTags = true;
    const Played threads = Play(kAlarmScene, tagged);
    ASSERT_EQ(all.status, kExitOk) << all.output;
    EXPECT_EQ(threads.status, kExitOk) << threads.output;

    // The same lines, each of the phone's behind the process and thread that
    // printed it (the handset itself starts the service); an answer has none.
    const std::vector<std::string> plain = Lines(all.output), withTags = Lines(threads.output);
    // Must be an ASSERT, since the loop uses one index for both lists.
    ASSERT_EQ(plain.size(), withTags.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        const std::string& line = withTags[i];
        if (plain[i].starts_with("  0x")) {
            EXPECT_EQ(line, plain[i]);
            continue;
        }
        // The first "] " closes the tag. In "[0.0] @ ..." the tag is "[0.0]", and the plain line
        // begins two characters after the bracket.
        const size_t end = line.find("] ");
        ASSERT_TRUE(line.starts_with("[") && end != std::string::npos) << line;
        EXPECT_EQ(line.substr(end + 2), plain[i]);
        const std::string tag = line.substr(0, end + 1);
        if (plain[i].find(" start 100 ") != std::string::npos) {
            EXPECT_EQ(tag, "[0.0]");
        }
        // The alert is the notifier's, a thread of the service beside its first.
        if (plain[i].find("OnFireAlarm: Up 1") != std::string::npos) {
            // The tag reads [process.thread]. The process has to be 100, the service, and the
            // thread any but 1000, its first one.
            EXPECT_TRUE(tag.starts_with("[100.") && tag != "[100.1000]") << tag;
        }
    }
}

TEST(Views, ViewSwitchesBetweenTheEventsViewAndTheFullTraceMidRun) {
    // The trace of the boot is printed, the fire's is not; expectations see both.
    const Played played = Play(
        "time 2026-01-05 06:59\n"
        "alarm 1 Hour=7 Minute=0 Name=Up\n"
        "view trace\n"
        "boot\n"
        "view events\n"
        "wait until 07:00:10\n"
        "expect \"OnFireAlarm: Up 1\"\n",
        [] {
            SessionOptions options;
            options.eventsOnly = true;
            return options;
        }());
    EXPECT_EQ(played.status, kExitOk) << played.output;
    EXPECT_NE(played.output.find("Quorvale alarm service, version"), std::string::npos) << played.output;
    EXPECT_EQ(played.output.find("OnFireAlarm"), std::string::npos) << played.output;
    // The bubble is an event, so it is printed although the trace of the same moment is hidden.
    EXPECT_NE(played.output.find("bubble 0x01000001"), std::string::npos) << played.output;

    EXPECT_EQ(Play("view everything\n").status, kExitBadCommand);
}

TEST(Views, SayNowEchoAndSummary) {
    SessionOptions options;
    options.echo = true;
    options.summary = true;
    // The say line shows how words are split: the three spaces outside quotes become one, the two
    // inside quotes stay, and the # comment is dropped. The echo keeps the spacing as typed but
    // also loses the comment. Moving the zone to -03:30 shifts local time from 09:00 to 05:30. The
    // last expectation is met although "+ now" was echoed twice.
    const Played played = Play(
        "say The clock, then   a zone \"change  of\" # not said\n"
        "now\n"
        "setzone -03:30   # the user moves west\n"
        "now\n"
        "expect \"Monday -03:30\"\n"
        "expect no \"+ now\"\n",
        options);
    EXPECT_EQ(played.status, kExitOk);
    EXPECT_EQ(played.output,
              "+ say The clock, then   a zone \"change  of\"\n"
              "# The clock, then a zone change  of\n"
              "+ now\n"
              "2026-01-05 09:00:00 Monday +00:00\n"
              "+ setzone -03:30\n"
              "+ now\n"
              "2026-01-05 05:30:00 Monday -03:30\n"
              "+ expect \"Monday -03:30\"\n"
              "+ expect no \"+ now\"\n"
              "# 2 expectations met:\n"
              "#   line 5: expect \"Monday -03:30\"\n"
              "#   line 6: expect no \"+ now\"\n");

    // Narration is for a person: no expectation sees it.
    const Played narrated = Play("say the key is gone\nexpect \"key is gone\"\n");
    EXPECT_EQ(narrated.status, kExitExpectFailed);
    EXPECT_EQ(narrated.output,
              "# the key is gone\n-:2: expect failed: key is gone\n  printed since line 1: nothing\n");

    // The summary also closes a run that failed, with what was met before.
    const Played failed = Play("reg show HKCU\\Nope\nexpect key\nexpect other\n", options);
    EXPECT_EQ(failed.status, kExitExpectFailed);
    EXPECT_NE(failed.output.find("# 1 expectation met:\n#   line 2: expect key\n"), std::string::npos)
        << failed.output;
}

TEST(Help, GroupsEveryCommandUnderATopicWithin80Columns) {
    const std::vector<std::string> lines = HelpLines();
    std::string topic;
    std::vector<std::string> topicOf;  // the topic each command was listed under
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), kHelpColumns) << lines[i];
        // A topic heading is a non-blank line right after a blank one. The first line of the help
        // is therefore never taken for a heading.
        if (i > 0 && lines[i - 1].empty() && !lines[i].empty()) topic = lines[i];
        // The name must fill the line or be followed by a space, so a command whose name merely
        // begins with another's is not mistaken for it.
        for (const std::string& name : CommandNames())
            if (lines[i] == "  " + name || lines[i].starts_with("  " + name + " ")) topicOf.push_back(name + ": " + topic);
    }
    for (const std::string& name : CommandNames()) {
        const auto listed = std::find_if(topicOf.begin(), topicOf.end(),
                                         [&](const std::string& entry) { return entry.starts_with(name + ": "); });
        // ASSERT, because the next line dereferences the iterator.
        ASSERT_NE(listed, topicOf.end()) << name;
        // A command listed under a heading that starts with "Other" fails here, so a new command
        // needs a topic of its own.
        EXPECT_EQ(listed->find(": Other"), std::string::npos) << *listed << " has no topic of its own";
    }
}

TEST(Help, EveryCommandHasUsageAndExamplesThatRun) {
    for (const std::string& name : CommandNames()) {
        SCOPED_TRACE(name);
        std::vector<std::string> lines;
        std::string error;
        ASSERT_TRUE(TopicHelpLines({name}, &lines, &error)) << error;
        size_t usages = 0, examples = 0;
        for (const std::string& line : lines) {
            usages += line.starts_with("usage: ");
            examples += line == "example:";
        }
        // Without this lower bound a command with no usage rows would pass the next check as 0 ==
        // 0.
        EXPECT_GE(usages, 1u);
        EXPECT_EQ(examples, usages) << "a row of " << name << " has no example in CommandExamples.cpp";
    }
    // An example may meet a phone that is not ready for it (status 1), but it
    // is always a valid command.
    for (const CommandExample& example : CommandExamples()) {
        SCOPED_TRACE(example.line);
        const Played played = Play(std::string(example.line) + "\n");
        // Each example plays alone on a fresh phone, so one that needs an earlier step may fail
        // for lack of it; only the bad-command status means the example itself is wrong.
        EXPECT_NE(played.status, kExitBadCommand) << played.output;
    }
}

TEST(Help, OfOneCommandAndOfTheClocksValues) {
    const Played wait = Play("help wait\n");
    EXPECT_EQ(wait.status, kExitOk);
    // rfind with position 0 can match only at the very start, so this tests that the output begins
    // with the usage line.
    EXPECT_EQ(wait.output.rfind("usage: wait DURATION | until [DATE] TIME\n", 0), 0u) << wait.output;
    EXPECT_NE(wait.output.find("example:\n  wait 5m\n"), std::string::npos);

    const Played regShow = Play("help reg show\n");
    EXPECT_EQ(regShow.output.rfind("usage: reg show KEY\n", 0), 0u);
    // Naming the sub-command narrows the help to its own rows; the other reg forms must not
    // appear.
    EXPECT_EQ(regShow.output.find("reg set"), std::string::npos);

    for (const auto& [topic, kind] :
         {std::pair{"alarm", handset::ClockEntryKind::Alarm}, {"mday", handset::ClockEntryKind::MemorialDay}}) {
        const Played played = Play(std::string("help ") + topic + "\n");
        EXPECT_EQ(played.status, kExitOk);
        // The expected rows are built from the clock's own value table, so a value added there
        // without a matching help line fails this test.
        for (const handset::ClockValue& value : handset::ClockApp::Values(kind))
            EXPECT_NE(played.output.find(std::string("  ") + value.name + " (" + (value.isText ? "sz" : "dword") +
                                         ", default " + value.defaultValue + ")\n"),
                      std::string::npos)
                << topic << " " << value.name;
    }
    const Played mday = Play("help mday\n");
    // The date is packed as year, month and day in hex: 0x07EA is 2026, 0x05 is May and 0x11 is
    // 17.
    EXPECT_NE(mday.output.find("0x07EA0511 is 2026-05-17"), std::string::npos);
    EXPECT_NE(Play("help alarm\n").output.find("0x3e: Monday to Friday"), std::string::npos);

    // Three kinds of miss get three answers: a near spelling is offered the closest command, an
    // unknown sub-command gets the list of real ones, and a command without sub-topics says so,
    // even for "until", which appears in its usage.
    const struct {
        const char* script;
        const char* output;
    } bad[] = {
        {"help wiat\n", "-:1: unknown help topic \"wiat\" (did you mean wait? help lists them)\n"},
        {"help reg list\n", "-:1: unknown help topic \"reg list\" (set|setraw|delete|show|export|import)\n"},
        {"help wait until\n", "-:1: help wait has no sub-topics\n"},
    };
    for (const auto& c : bad) {
        const Played played = Play(c.script);
        EXPECT_EQ(played.status, kExitBadCommand);
        EXPECT_EQ(played.output, c.output);
    }
}

}  // namespace
}  // namespace qvsim
