// Whole scripts played through a Session on a handset, with the output and
// the exit status a scenario run would see.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Handset.h"
#include "Session.h"
#include "faults/Faults.h"
#include "kernel/Calendar.h"
#include "kernel/Scheduler.h"
#include "registry/ControllerRegistry.h"
#include "support/PlayScript.h"

namespace qvsim {
namespace {

using qvtest::Played;

// Plays whole scripts and compares the complete output and exit status, so a missing or extra line
// fails a test. Cases that need nothing else go through Play; tests that look into the handset
// afterwards, use a separate error stream or choose the line source build their own Session and
// read its state before it ends. The tests go from how a run ends, through expectations and their
// window of output, to the clock, the registry, armed failures and starting the service.
Played Play(const std::string& script, SessionOptions options = {}) { return qvtest::PlayScript(script, options); }

TEST(Session, ExitStatusAndTheLineThatEndedTheRun) {
    const struct {
        const char* script;
        int status;
        const char* output;
    } cases[] = {
        {"", kExitOk, ""},
        {"# nothing but comments\n\n   \nwait 1s # and a wait\n", kExitOk, ""},
        {"wait 1s\nfrobnicate now\nreg show HKCU\\Nope\n", kExitBadCommand,
         "-:2: unknown command \"frobnicate\" (help lists them)\n"},
        {"wait 5\n", kExitBadCommand, "-:1: bad DURATION \"5\": a number needs a unit: ms, s, m, h or d\n"},
        {"\n\ntime 2100-02-29 09:00\n", kExitBadCommand, "-:3: bad DATE \"2100-02-29\": no such day\n"},
        {"time 2026-01-05 24:00\n", kExitBadCommand, "-:1: bad TIME \"24:00\": no such time of day\n"},
        {"time 2026-01-05\n", kExitBadCommand, "-:1: usage: time DATE TIME\n"},
        {"quit 1\n", kExitBadCommand, "-:1: usage: quit\n"},
        {"expect \"open\n", kExitBadCommand, "-:1: unterminated quote (column 8)\n"},
        {"reg\n", kExitBadCommand, "-:1: usage: reg set|setraw|delete|show|export|import ...\n"},
        {"reg list HKCU\\X\n", kExitBadCommand, "-:1: unknown reg command \"list\" (set|setraw|delete|show|export|import)\n"},
        {"reg show\n", kExitBadCommand, "-:1: usage: reg show KEY\n"},
        {"reg show HKXX\\Software\n", kExitBadCommand, "-:1: bad KEY \"HKXX\\Software\": want HKCU\\... or HKLM\\...\n"},
        {"reg set HKCU\\S V qword 1\n", kExitBadCommand,
         "-:1: bad TYPE \"qword\": want dword, sz, expand_sz or binary\n"},
        {"reg set HKCU\\S V dword 0x100000000\n", kExitBadCommand,
         "-:1: bad number \"0x100000000\": does not fit in 32 bits\n"},
        {"reg set HKCU\\S V binary abc\n", kExitBadCommand, "-:1: bad HEX \"abc\": odd number of hex digits\n"},
        {"reg setraw HKCU\\S V x 00\n", kExitBadCommand, "-:1: bad number \"x\": want decimal digits or 0x hex\n"},
        {"reg delete HKCU\n", kExitBadCommand, "-:1: reg delete: a root key cannot be deleted\n"},
        {"fail Reg-Open\n", kExitBadCommand, "-:1: unknown CALL \"Reg-Open\": the handset cannot make it fail\n"},
        {"expect no\n", kExitBadCommand, "-:1: usage: expect [no] TEXT\n"},
        {"expect \"\"\n", kExitBadCommand, "-:1: expect: TEXT is empty\n"},
        {"wait until\n", kExitBadCommand, "-:1: usage: wait until [DATE] TIME\n"},
        {"wait 1s 2s\n", kExitBadCommand, "-:1: usage: wait DURATION | until [DATE] TIME\n"},
        {"wait until 2026-01-05 08:59:59\n", kExitBadCommand, "-:1: moment is in the past\n"},
        {"wait 106751991167d\n", kExitBadCommand, "-:1: the clock cannot go past 30827-12-31\n"},
        // A zone that would take local time where no saved state can keep it.
        {"time 1601-01-01 00:00\nsetzone -14:00\n", kExitBadCommand, "-:2: the clock cannot go before 1601-01-01\n"},
        {"wait 1s\nexpect something\nwait 1s\n", kExitExpectFailed,
         "-:2: expect failed: something\n  printed since line 1: nothing\n"},
        {"quit\nfrobnicate\n", kExitOk, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // No script name is set in the options, so the reports name the script as "-".
        const Played played = Play(c.script);
        EXPECT_EQ(played.status, c.status);
        EXPECT_EQ(played.output, c.output);
    }
}

// A line source over a string that, like a pipe, cannot be read ahead.
class UnreadAheadSource : public LineSource {
public:
    explicit UnreadAheadSource(const std::string& text) : m_in(text), m_lines(m_in) {}
    // NextLine is the one call handed on. Anything else a LineSource offers keeps its base
    // behaviour, which is what makes this source act like a pipe although a string lies behind it.
    Result NextLine(std::string* line) override { return m_lines.NextLine(line); }

private:
    // Declared before m_lines, which reads from it and is built from it in the constructor.
    std::istringstream m_in;
    StreamLineSource m_lines;
};

TEST(Session, ExpectationsTestWhatWasPrintedSinceTheLastOtherCommand) {
    const struct {
        const char* script;
        int status;
        const char* output;  // errors included, in order
    } cases[] = {
        // Two expectations after one step, in any order, and again.
        {"reg show HKCU\\Nope\nexpect \"no such key\"\nexpect no other\nexpect such\nexpect \"no such key\"\n",
         kExitOk, "no such key: HKCU\\Nope\n"},
        // expect no after an expect tests the same lines.
        {"reg show HKCU\\Nope\nexpect such\nexpect no key\n", kExitExpectFailed,
         "no such key: HKCU\\Nope\n-:3: expect failed: no key\n  printed since line 1 (1 line):\n    no such key: HKCU\\Nope\n"},
        // Comments and blank lines open no window; the next other command does.
        {"reg show HKCU\\Nope\n# a note\n\nexpect such\nwait 1s\nexpect such\n", kExitExpectFailed,
         "no such key: HKCU\\Nope\n-:6: expect failed: such\n  printed since line 5: nothing\n"},
        // Before any command the window holds what the run printed at its start.
        {"expect something\n", kExitExpectFailed,
         "-:1: expect failed: something\n  printed since the run began: nothing\n"},
        // The words of TEXT are joined by single spaces; a quoted "no" is text.
        {"reg show HKCU\\Nope\nexpect such    key\nexpect \"no\" such key\n", kExitOk, "no such key: HKCU\\Nope\n"},
        {"reg show HKCU\\Nope\nexpect \"such  key\"\n", kExitExpectFailed,
         "no such key: HKCU\\Nope\n-:2: expect failed: such  key\n  printed since line 1 (1 line):\n    no such key: HKCU\\Nope\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Reading ahead only spares memory: a pipe gives the same run.
        for (const bool readAhead : {true, false}) {
            // One stream takes both output and errors, so the table can state the order in which
            // they come.
            std::ostringstream out;
            Session session(out);
            std::istringstream in(c.script);
            // Both sources are built on each pass but one of them is read. The expected result is
            // the same for both, so a difference between reading ahead and not doing so fails the
            // test.
            StreamLineSource file(in);
            UnreadAheadSource pipe(c.script);
            const int status = readAhead ? session.Run(file) : session.Run(pipe);
            EXPECT_EQ(status, c.status);
            EXPECT_EQ(out.str(), c.output);
        }
    }
}

TEST(Session, AFailedExpectationShowsTheEndOfItsWindowOnTheErrorStream) {
    // Output and errors go to separate streams here, to show that the report, including the output
    // lines it repeats, goes to the error stream and leaves the normal output untouched.
    std::ostringstream out, err;
    SessionOptions options;
    options.scriptName = "scenes/help.qv";
    Session session(out, err, options);
    std::istringstream in("wait 1s\nhelp\nexpect \"reg setraw KEY VALUE TYPE HEX\"\nexpect nothing-like-this\nwait 1s\n");
    EXPECT_EQ(session.Run(in), kExitExpectFailed);

    const std::vector<std::string> help = HelpLines();
    std::string printed, lastLines;
    for (size_t i = 0; i < help.size(); ++i) {
        printed += help[i] + "\n";
        // Picks the last kLinesShown lines: with 20 lines and 6 shown, i runs from 14 to 19.
        // Adding to i instead of subtracting from the size keeps the unsigned sum from wrapping
        // when there are fewer lines than that.
        if (i + ExpectWindow::kLinesShown >= help.size()) lastLines += "    " + help[i] + "\n";
    }
    EXPECT_EQ(out.str(), printed);
    // The count of lines is taken from HelpLines, but "the last 6" is written out, so a change of
    // kLinesShown needs a change here too.
    EXPECT_EQ(err.str(), "scenes/help.qv:4: expect failed: nothing-like-this\n  printed since line 2 (" +
                             std::to_string(help.size()) + " lines, the last 6):\n" + lastLines);
}

TEST(Session, OutputNoExpectationLooksAtIsNotKept) {
    // Gives the number of lines the window still holds once the run is over. The window belongs to
    // the session, so the count is taken before the session ends.
    const auto keptAfter = [](const std::string& script) {
        std::ostringstream out;
        Session session(out);
        std::istringstream in(script);
        EXPECT_EQ(session.Run(in), kExitOk) << out.str();
        return session.expectWindow().KeptLineCount();
    };
    // No expectation follows `help` in the first two scripts, so nothing is held back. In the
    // third a comment stands in between, which must not hide the expectation behind it: the whole
    // help text is kept.
    EXPECT_EQ(keptAfter("help\nwait 1s\n"), 0u);
    EXPECT_EQ(keptAfter("help\n"), 0u);
    EXPECT_EQ(keptAfter("help\n# the answer\nexpect \"reg show KEY\"\n"), HelpLines().size());
}

TEST(Session, InteractiveRunsGoOnAfterErrorsWithAPrompt) {
    SessionOptions options;
    options.interactive = true;
    const Played played = Play("frobnicate\nexpect unknown\nreg show HKCU\\Nope\nexpect key\n", options);
    // The error report is not a line for expect to find; the status is the first failure's.
    EXPECT_EQ(played.status, kExitBadCommand);
    // A prompt is printed before each attempt to read a line. The last expectation passes
    // silently, so its prompt is followed at once by the one that meets the end of the input, and
    // a newline closes the run. Four lines thus give five prompts.
    EXPECT_EQ(played.output,
              "qv> -:1: unknown command \"frobnicate\" (help lists them)\n"
              "qv> -:2: expect failed: unknown\n"
              "  printed since line 1: nothing\n"
              "qv> no such key: HKCU\\Nope\n"
              "qv> qv> \n");
}

// Sets the clock, runs the script's other lines and gives the local time it ends at.
handset::WallMs ClockAfter(const std::string& script) {
    std::ostringstream out;
    Session session(out);
    std::istringstream in(script);
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_EQ(session.Run(in), kExitOk) << out.str();
    return session.handset().LocalNow();
}

TEST(Session, TimeAndWaitMoveTheClock) {
    using handset::WallFromParts;
    // `wait until` without a date means the next time the clock shows that time, and the present
    // moment does not count: at 10:00, `until 10:00` ends a day later. Half a second past 10:00:00
    // it is also the next day, ending on the full second. With a date the present moment is
    // allowed and the wait is empty. The wait from 2024-02-28 22:00 crosses the leap day: one day
    // gives 02-29 22:00, and 2h30m more gives 03-01 00:30.
    const struct {
        const char* script;
        handset::WallMs end;
    } cases[] = {
        {"", WallFromParts(2026, 1, 5, 9, 0, 0)},
        {"time 2026-03-01 23:59:30\nwait 45s\n", WallFromParts(2026, 3, 2, 0, 0, 15)},
        {"time 2024-02-28 22:00\nwait 1d2h30m\n", WallFromParts(2024, 3, 1, 0, 30, 0)},
        {"wait 500ms\nwait 500ms\n", WallFromParts(2026, 1, 5, 9, 0, 1)},
        {"time 2026-01-05 10:00\nwait until 10:00:01\n", WallFromParts(2026, 1, 5, 10, 0, 1)},
        {"time 2026-01-05 10:00\nwait until 09:30\n", WallFromParts(2026, 1, 6, 9, 30, 0)},
        {"time 2026-01-05 10:00\nwait until 10:00\n", WallFromParts(2026, 1, 6, 10, 0, 0)},
        {"time 2026-12-31 23:00\nwait until 00:15\n", WallFromParts(2027, 1, 1, 0, 15, 0)},
        {"time 2026-01-05 10:00\nwait 500ms\nwait until 10:00:00\n", WallFromParts(2026, 1, 6, 10, 0, 0)},
        {"wait until 2026-01-05 09:00\n", WallFromParts(2026, 1, 5, 9, 0, 0)},
        {"wait until 2026-02-01 07:15:30\n", WallFromParts(2026, 2, 1, 7, 15, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const handset::WallMs end = ClockAfter(c.script);
        EXPECT_EQ(end, c.end) << handset::FormatWall(end);
    }
}

TEST(Session, RegSetAndShowRoundTripEveryType) {
    std::ostringstream out;
    Session session(out);
    // Hour is set twice, first to 7 and last to 8, to show that a second set replaces the data and
    // leaves the value at its first place in the listing.
    std::istringstream in(
        "reg set HKCU\\Software\\Qv\\Alarm Hour dword 7\n"
        "reg set HKCU\\Software\\Qv\\Alarm Mask dword 0xFFFFFFFF\n"
        "reg set HKCU\\Software\\Qv\\Alarm Name sz \"Caf\xC3\xA9 at 7\"\n"
        "reg set HKCU\\Software\\Qv\\Alarm Path expand_sz \"%WINDIR%\\ring.wav\"\n"
        "reg set HKCU\\Software\\Qv\\Alarm \"\" sz \"\"\n"
        "reg set HKCU\\Software\\Qv\\Alarm Blob binary 00FF10\n"
        "reg set HKCU\\Software\\Qv\\Alarm Empty binary \"\"\n"
        "reg setraw HKCU\\Software\\Qv\\Alarm Multi 7 610000000000\n"
        "reg setraw HKCU\\Software\\Qv\\Alarm Odd 0x20 0102\n"
        "reg setraw HKCU\\Software\\Qv\\Alarm Short 4 0700\n"
        "reg set HKCU\\Software\\Qv\\Alarm\\Sub X dword 1\n"
        "reg set HKCU\\Software\\Qv\\Alarm Hour dword 8\n"
        "reg show HKCU\\Software\\Qv\\Alarm\n");
    ASSERT_EQ(session.Run(in), kExitOk) << out.str();
    // Values are listed in the order they were made, then the subkeys with a trailing backslash. A
    // type without a name appears as its number in decimal, 0x20 as 32. Short has the dword type
    // but two bytes of data, so its bytes are shown in hex instead of a number.
    EXPECT_EQ(out.str(),
              "  Hour = dword 8\n"
              "  Mask = dword 4294967295\n"
              "  Name = sz \"Caf\xC3\xA9 at 7\"\n"
              "  Path = expand_sz \"%WINDIR%\\ring.wav\"\n"
              "  (default) = sz \"\"\n"
              "  Blob = binary 00ff10\n"
              "  Empty = binary\n"
              "  Multi = multi_sz 610000000000\n"
              "  Odd = 32 0102\n"
              "  Short = dword 0700\n"
              "  Sub\\\n");

    // The bytes are the phone's: little-endian DWORDs, UTF-16LE strings with their NUL.
    const struct {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    } stored[] = {
        {u"Hour", REG_DWORD, {8, 0, 0, 0}},
        {u"Mask", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
        {u"Name", REG_SZ, {'C', 0, 'a', 0, 'f', 0, 0xE9, 0, ' ', 0, 'a', 0, 't', 0, ' ', 0, '7', 0, 0, 0}},
        {u"", REG_SZ, {0, 0}},
        {u"Empty", REG_BINARY, {}},
        {u"Odd", 0x20, {1, 2}},
    };
    handset::ControllerRegistry& registry = session.handset().registry();
    for (const auto& value : stored) {
        // Both are made afresh for each value, so nothing read for the one before can pass for
        // this one's type or data.
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_TRUE(registry.GetValue(HKEY_CURRENT_USER, u"Software\\Qv\\Alarm", value.name, &type, &data));
        EXPECT_EQ(type, value.type);
        EXPECT_EQ(data, value.data);
    }
}

TEST(Session, RegDeleteRemovesValuesAndKeys) {
    // Deleting something that is not there prints a message and the run goes on, so the status
    // stays kExitOk. Deleting A takes its subkey B with it but leaves the parent: `reg show` of Qv
    // prints nothing, because the key exists and is empty.
    const Played played = Play(
        "reg set HKLM\\Software\\Qv\\A X dword 1\n"
        "reg set HKLM\\Software\\Qv\\A Y dword 2\n"
        "reg set HKLM\\Software\\Qv\\A\\B Z dword 3\n"
        "reg delete HKLM\\Software\\Qv\\A X\n"
        "reg delete HKLM\\Software\\Qv\\A X\n"
        "reg show HKLM\\Software\\Qv\\A\n"
        "reg delete HKLM\\Software\\Qv\\A\n"
        "reg show HKLM\\Software\\Qv\\A\\B\n"
        "reg show HKLM\\Software\\Qv\n"
        "reg delete HKLM\\Software\\Qv\\A\n");
    EXPECT_EQ(played.status, kExitOk);
    EXPECT_EQ(played.output,
              "no such value\n"
              "  Y = dword 2\n"
              "  B\\\n"
              "no such key: HKLM\\Software\\Qv\\A\\B\n"
              "no such key: HKLM\\Software\\Qv\\A\n");
}

TEST(Session, FailArmsThePlatformCall) {
    std::ostringstream out;
    Session session(out);
    // Without a number one call is made to fail. A second `fail` for the same call replaces the
    // count instead of adding to it, so 3 followed by 0 leaves CreateMutexW working.
    std::istringstream in("fail RegOpenKeyExW 2\nfail RegCloseKey\nfail CreateMutexW 3\nfail CreateMutexW 0\n");
    ASSERT_EQ(session.Run(in), kExitOk) << out.str();
    handset::Faults& faults = session.handset().faults();
    // Each ShouldFail that answers true uses up one armed failure, so the number and order of
    // these checks matter: two for RegOpenKeyExW, then the third finds none left.
    EXPECT_TRUE(faults.ShouldFail("RegOpenKeyExW"));
    EXPECT_TRUE(faults.ShouldFail("RegOpenKeyExW"));
    EXPECT_FALSE(faults.ShouldFail("RegOpenKeyExW"));
    EXPECT_TRUE(faults.ShouldFail("RegCloseKey"));
    EXPECT_FALSE(faults.ShouldFail("RegCloseKey"));
    EXPECT_FALSE(faults.ShouldFail("CreateMutexW"));
}

// A stand-in for the service that keeps the command line it was started with.
std::u16string g_startedWith;

int WINAPI RecordCommandLine(HINSTANCE, HINSTANCE, LPWSTR cmdLine, int) {
    // Assigning to the string copies the characters, so the test can compare them after the
    // program has ended.
    g_startedWith = cmdLine;
    return 0;
}

const PROGRAM_IMAGE kRecorder = {RecordCommandLine, nullptr};

TEST(Session, StartPassesTheRestOfTheLineAsWritten) {
    // The program gets the rest of the line as it was typed, not the split words: quotes and the
    // blanks between arguments stay, while the blanks before the first argument and the comment
    // go. `start ""` therefore passes two quote characters, and not an empty text as a bare
    // `start` does.
    const struct {
        const char* line;
        const char16_t* commandLine;
    } cases[] = {
        {"start AppArgTimer:3\n", u"AppArgTimer:3"},
        {"start\n", u""},
        {"start    \"a  b\"   AppArgCheckRun   # not passed\n", u"\"a  b\"   AppArgCheckRun"},
        {"start \"\"\n", u"\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::ostringstream out;
        Session session(out);
        // Puts the recorder at the path `start` runs, so it has to be registered before the script
        // is played.
        session.handset().RegisterProgram(u"\\Windows\\Quorvale.exe", &kRecorder);
        session.handset().scheduler().ObserveFromController();  // the program writes g_startedWith
        // A marker no case expects. Without it, a program that never ran could not be told from
        // one started with an empty command line, or from the case before.
        g_startedWith = u"(not started)";
        std::istringstream in(c.line);
        EXPECT_EQ(session.Run(in), kExitOk) << out.str();
        EXPECT_EQ(g_startedWith, c.commandLine);
    }
}

TEST(Session, StartWithoutTheServiceIsAnError) {
    std::ostringstream out;
    Session session(out);
    // Registering null at the path leaves no program there, and `start` then reports it as not
    // installed.
    session.handset().RegisterProgram(u"\\Windows\\Quorvale.exe", nullptr);
    std::istringstream in("start\n");
    EXPECT_EQ(session.Run(in), kExitBadCommand);
    EXPECT_EQ(out.str(), "-:1: \\Windows\\Quorvale.exe is not installed on the handset\n");
}

TEST(Session, HelpListsEveryCommandAndSubCommand) {
    const Played played = Play("help\n");
    EXPECT_EQ(played.status, kExitOk);
    // Looks for pieces of the text, so the order and wording of the descriptions may change
    // freely. The last entry is no command but the moment the handset's clock starts at, which the
    // help has to state as well.
    for (const char* command : {"time DATE TIME", "wait DURATION | until [DATE] TIME", "start [ARGS]",
                                "close CLASS TITLE", "reg set KEY VALUE dword N", "reg setraw KEY VALUE TYPE HEX",
                                "reg delete KEY [VALUE]", "reg show KEY", "fail CALL [N]", "expect [no] TEXT",
                                "quit", "help", "2026-01-05 09:00:00"})
        EXPECT_NE(played.output.find(command), std::string::npos) << command;
}

}  // namespace
}  // namespace qvsim
