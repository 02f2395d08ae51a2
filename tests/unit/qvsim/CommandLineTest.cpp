// qvsim as a program: its options, where its output goes and its exit
// status, run as a child process the way a person or a script runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace {

using qvtest::RunProgram;
using qvtest::TempFolder;

TEST(CommandLine, VersionHelpAndBadUsage) {
    const auto version = RunProgram(QVSIM_PATH, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("qvsim " QV_VERSION "\n(the version of qvsim and the simulated handset;", 0), 0u)
        << version.out;

    for (const char* help : {"-h", "--help"}) {
        const auto run = RunProgram(QVSIM_PATH, {help});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("usage: qvsim [OPTION]... [SCRIPT|-]\n", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("--realtime"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }

    const struct {
        std::vector<std::string> args;
        const char* firstLine;
    } bad[] = {
        {{"--bogus"}, "qvsim: unknown option --bogus\n"},
        {{"--realtime=yes"}, "qvsim: --realtime takes no value\n"},
        {{"a.qv", "b.qv"}, "qvsim: one script at most\n"},
    };
    for (const auto& c : bad) {
        const auto run = RunProgram(QVSIM_PATH, c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string(c.firstLine) + "Try 'qvsim --help' for more.\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(CommandLine, AScriptThatCannotBeReadIsStatus2) {
    TempFolder folder;
    const std::string locked = folder.Write("locked.qv", "wait 1s\n");
    chmod(locked.c_str(), 0);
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
    const std::string script = "reg show HKCU\\Nope\nexpect other\n";
    const std::string path = folder.Write("-odd.qv", script);
    const std::string windowReport = "  printed since line 1 (1 line):\n    no such key: HKCU\\Nope\n";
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
        const auto run = RunProgram(QVSIM_PATH, c.args, c.input);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "no such key: HKCU\\Nope\n");
        EXPECT_EQ(run.err, c.name + ":2: expect failed: other\n" + windowReport);
    }
}

}  // namespace
