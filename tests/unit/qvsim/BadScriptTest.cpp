// Scripts that stop at a line: what each prints on the error stream and the
// status it ends with. Status 2 for what is not a valid command or argument,
// 1 for a valid command the phone was not ready for; inspection stays an
// answer and the run goes on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Session.h"

namespace qvsim {
namespace {

// Errors carry the script name and the line, as in "s.qv:2:". The first faulty line ends the run,
// while a lookup that finds nothing prints its answer on standard output and still leaves status
// 0.
TEST(BadScript, EachStopsAtItsLineWithItsMessageAndStatus) {
    // Strings that contain NUL are given a length, or they would be cut at the first one: 10 is
    // two mark bytes plus four two-byte characters, and 17 is 8 for the first line plus 9 for the
    // second. Columns count from 1, so the escape after the seven characters of "wait 1s" is at
    // column 8. The \xE9 at column 25 stands in a script comment, which shows that those are
    // checked too.
    const struct {
        std::string script;
        int status;
        const char* errors;
        // The default of "" is itself a check: a case that names no output must print nothing on
        // the output stream.
        const char* output = "";  // null: not looked at
    } cases[] = {
        {"alarm 1 Hour=7 Minut=0\n", kExitBadCommand,
         "s.qv:1: unknown alarm value \"Minut\" (did you mean Minute?); the values are Name, Use, Repeat, "
         "RepeatMask, Snooze, Sound Profile, RadioChannel, RingToneName, RingTonePath, Hour, Minute, Vibrate (help "
         "alarm)\n"},
        {"mday 1 Notfy=1 Day=3\n", kExitBadCommand,
         "s.qv:1: unknown mday value \"Notfy\" (did you mean Notify?); the values are Name, Notify, Repeat, Sound "
         "Profile, RingToneName, RingTonePath, Year, Month, Day, Hour, Minute, Vibrate, LastNotified (help mday)\n"},
        {"alarm 1 hour=7 \"sound profile=2\"\nreg show \"HKCU\\Software\\Harnova\\Clock\\Alarm\\1\"\n", kExitOk, "",
         "  hour = dword 7\n  sound profile = dword 2\n"},
        {"fail RegOpenKey\n", kExitBadCommand,
         "s.qv:1: unknown CALL \"RegOpenKey\": the handset cannot make it fail (nearest: RegOpenKeyExW)\n"},
        {"fail CreatMutexW 2\n", kExitBadCommand,
         "s.qv:1: unknown CALL \"CreatMutexW\": the handset cannot make it fail (nearest: CreateMutexW)\n"},
        {"wiat 1s\n", kExitBadCommand, "s.qv:1: unknown command \"wiat\" (did you mean wait? help lists them)\n"},
        {"boot\nclose QVWND:MainClass Nope\n", kExitWrongState,
         "s.qv:2: no window of class \"QVWND:MainClass\" titled \"Nope\"; windows: \"QVWND:MainClass\" "
         "\"QVWND:MainWindow\", \"QVWND:NotifierClass\" \"QVWND:NotifierWindow\"\n",
         nullptr},
        {"close \"FM Radio\" \"FM Radio\"\n", kExitWrongState,
         "s.qv:1: no window of class \"FM Radio\" titled \"FM Radio\"; no window exists\n"},
        {"softkey 0x01000001 Dismiss\n", kExitWrongState, "s.qv:1: no bubble 0x01000001 shows; no bubble shows\n"},
        {"dismiss 5\n", kExitWrongState, "s.qv:1: no bubble 0x00000005 shows; no bubble shows\n"},
        // Inspection answers and goes on.
        {"reg show HKCU\\Nope\nalarm 9 delete\nexpect \"no such key\"\n", kExitOk, "",
         "no such key: HKCU\\Nope\nno such key: HKCU\\Software\\Harnova\\Clock\\Alarm\\9\n"},
        // The characters of a script.
        {"\xEF\xBB\xBFwait 1s\nreg show HKCU\\Nope\n", kExitOk, "", "no such key: HKCU\\Nope\n"},
        {std::string("\xFF\xFEw\0a\0i\0t\0", 10), kExitBadCommand, "s.qv:1: the script is UTF-16; qvsim reads UTF-8\n"},
        {std::string("wait 1s\nwait\0 1s\n", 17), kExitBadCommand, "s.qv:2: NUL byte in line (column 5)\n"},
        {"wait 1s\x1b[A\n", kExitBadCommand, "s.qv:1: control character 0x1b in line (column 8)\n"},
        {"reg show HKCU\\Nope # caf\xE9\n", kExitBadCommand, "s.qv:1: line is not UTF-8 (column 25)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Two streams, so that a message sent to the wrong one fails the comparison.
        std::ostringstream out, err;
        SessionOptions options;
        options.scriptName = "s.qv";
        // A new session for each case keeps windows and registry values from leaking; the "no
        // window exists" case would fail if the earlier boot were still in effect.
        Session session(out, err, options);
        std::istringstream in(c.script);
        EXPECT_EQ(session.Run(in), c.status);
        EXPECT_EQ(err.str(), c.errors);
        if (c.output) {
            EXPECT_EQ(out.str(), c.output);
        }
    }
}

}  // namespace
}  // namespace qvsim
