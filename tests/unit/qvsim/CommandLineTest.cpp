// qvsim as a program: its options, where its output goes and its exit
// status, run as a child process the way a person or a script runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace {

using qvtest::RunProgram;
using qvtest::TempFolder;

// Bad usage has to leave standard output empty and end with status 2, so that a caller reading the
// output never takes a complaint for an answer.
TEST(CommandLine, VersionHelpAndBadUsage) {
    const auto version = RunProgram(QVSIM_PATH, {"--version"});
    EXPECT_EQ(version.status, 0);
    // QV_VERSION is joined to its neighbours at compile time, so it must be a string literal. Only
    // the start of the text is compared, which leaves the rest free to change.
    EXPECT_EQ(version.out.rfind("qvsim " QV_VERSION "\n(the version of qvsim and the simulated handset;", 0), 0u)
        << version.out;

    for (const char* help : {"-h", "--help"}) {
        const auto run = RunProgram(QVSIM_PATH, {help});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("usage: qvsim [OPTION]... [SCRIPT|-]\n", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("--realtime"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }

    // An option without its value and one with an empty value after '=' are refused alike, as the
    // two --files rows show.
    const struct {
        std::vector<std::string> args;
        const char* firstLine;
    } bad[] = {
        {{"--bogus"}, "qvsim: unknown option --bogus\n"},
        {{"--realtime=yes"}, "qvsim: --realtime takes no value\n"},
        {{"a.qv", "b.qv"}, "qvsim: one script at most\n"},
        {{"--files"}, "qvsim: --files wants DIR\n"},
        {{"--files="}, "qvsim: --files wants DIR\n"},
        {{"--serve="}, "qvsim: --serve wants [ADDR:]PORT\n"},
        {{"--state="}, "qvsim: --state wants FILE\n"},
    };
    for (const auto& c : bad) {
        const auto run = RunProgram(QVSIM_PATH, c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string(c.firstLine) + "Try 'qvsim --help' for more.\n");
        EXPECT_EQ(run.out, "");
    }
}

// One seed, one order: the same bytes on every run, and the schedule's
// figures as the last line of standard error; a seed that is no whole number
// of 64 bits is bad usage.
TEST(CommandLine, AScheduleSeedGivesTheSameBytesAndReportsItsFigures) {
    TempFolder folder;
    // The clock starts two minutes before the 9:00 alarm and the first wait lasts three, so the
    // alarm is showing when the softkey line needs a newest bubble to act on.
    const std::string script = folder.Write("morning.qv",
                                            "time 2026-01-05 08:58\nalarm 1 Hour=9 Minute=0 Snooze=1 Name=Wake\nboot\n"
                                            "wait 3m\nnewest softkey Dismiss\nwait 1m\n");
    // Without a seed standard error stays empty, so the line of figures read below comes from
    // --schedule.
    const auto plain = RunProgram(QVSIM_PATH, {script});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    const auto first = RunProgram(QVSIM_PATH, {"--schedule", "7", script});
    // The second run uses the '=' form, so the comparison also shows that both spellings of the
    // option mean the same.
    const auto again = RunProgram(QVSIM_PATH, {"--schedule=7", script});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, again.out);
    EXPECT_EQ(first.err, again.err);
    // Two runs that both did nothing would be equal as well; this makes sure that the alarm really
    // went off.
    EXPECT_NE(first.out.find("OnFireAlarm: Wake"), std::string::npos) << first.out;
    unsigned long long points = 0, handOvers = 0, changes = 0;
    // sscanf returns the number of values it stored, so 3 means that the line has the expected
    // wording up to the last figure and that the seed was echoed as 7.
    EXPECT_EQ(std::sscanf(first.err.c_str(), "qvsim: schedule 7: %llu switch points, %llu hand-overs, %llu priority changes\n",
                          &points, &handOvers, &changes),
              3)
        << first.err;
    EXPECT_GT(points, 0u);
    // Hand-overs are a part of the switch points, so they may equal them but not exceed them.
    EXPECT_LE(handOvers, points);

    // 18446744073709551616 is 2 to the power 64, one past the largest seed. The others cover a
    // word, a sign, an empty value and digits followed by a letter.
    for (const char* seed : {"x", "-1", "", "18446744073709551616", "7s"}) {
        const auto run = RunProgram(QVSIM_PATH, {std::string("--schedule=") + seed, script});
        EXPECT_EQ(run.status, 2) << seed;
        EXPECT_EQ(run.err, "qvsim: --schedule wants SEED, a whole number from 0 to 18446744073709551615\n"
                           "Try 'qvsim --help' for more.\n")
            << seed;
        EXPECT_EQ(run.out, "");
    }
    // The largest value that fits in 64 bits is still accepted, which fixes the upper end of the
    // range.
    EXPECT_EQ(RunProgram(QVSIM_PATH, {"--schedule=18446744073709551615", script}).status, 0);
}

TEST(CommandLine, AScriptThatCannotBeReadIsStatus2) {
    TempFolder folder;
    const std::string locked = folder.Write("locked.qv", "wait 1s\n");
    // Mode 0 takes the read permission away from the file's owner too, so an ordinary user gets
    // "Permission denied" when opening it.
    chmod(locked.c_str(), 0);
    // Not const data known in advance: the paths come from the temporary folder, so the expected
    // messages are put together at run time.
    struct {
        std::string path;
        std::string error;
    } cases[] = {
        {folder.path(), "qvsim: " + folder.path() + ": is a folder, not a script\n"},
        {folder.path() + "/missing.qv", "qvsim: " + folder.path() + "/missing.qv: No such file or directory\n"},
        {locked, "qvsim: " + locked + ": Permission denied\n"},
    };
    for (const auto& c : cases) {
        // Whoever may read every file (root) reads the locked one.
        if (c.path == locked && access(locked.c_str(), R_OK) == 0) continue;
        const auto run = RunProgram(QVSIM_PATH, {c.path});
        EXPECT_EQ(run.status, 2) << c.path;
        EXPECT_EQ(run.err, c.error);
        EXPECT_EQ(run.out, "");
    }
}

// Standard output carries only the phone's lines and answers, so
// `qvsim s.qv > log` still shows a person what went wrong.
TEST(CommandLine, ErrorsGoToStandardErrorNamedByFileAndLine) {
    TempFolder folder;
    // The first line succeeds and prints an answer, the second looks for text that was not
    // printed. The run therefore has something on both streams, and the status is 1 because expect
    // is a valid command that failed.
    const std::string script = "reg show HKCU\\Nope\nexpect other\n";
    const std::string path = folder.Write("-odd.qv", script);
    // A failed expect also lists the output it searched, indented below the message, so the answer
    // appears on standard error as well as on standard output.
    const std::string windowReport = "  printed since line 1 (1 line):\n    no such key: HKCU\\Nope\n";
    // The script comes once from a file and twice from standard input, by "-" and by no argument
    // at all; both of the latter are named "-" in the message. The "--" ends the options, so what
    // follows is taken as the script.
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string name;
    } cases[] = {
        {{"--", path}, "", path},
        {{"-"}, script, "-"},
        {{}, script, "-"},
    };
    for (const auto& c : cases) {
        // For the file case the input is empty, so the expected answer can only come from the
        // script at the path.
        const auto run = RunProgram(QVSIM_PATH, c.args, c.input);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "no such key: HKCU\\Nope\n");
        EXPECT_EQ(run.err, c.name + ":2: expect failed: other\n" + windowReport);
    }
}

}  // namespace
