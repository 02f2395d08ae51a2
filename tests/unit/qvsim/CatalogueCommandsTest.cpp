// The `alarm` and `mday` commands of qvsim: what the Clock writes, the
// counter it bumps, and the arguments it refuses before writing anything.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Handset.h"
#include "Session.h"
#include "registry/ControllerRegistry.h"

namespace {

// What one script left behind, copied out so that the checks can run after the session is gone.
struct Played {
    int status;
    std::string output;
    bool wroteClock;  // the Clock's key exists afterwards
};

// The session gets a single stream, so error messages land in the same output as the answers. No
// script name is set either, which is why the messages begin with "-:1:".
Played Play(const std::string& script) {
    std::ostringstream out;
    qvsim::Session session(out);
    std::istringstream in(script);
    const int status = session.Run(in);
    std::vector<std::string> shown;
    // Only the return value matters here, as the sign that the key exists; the listed lines are
    // thrown away. It must be asked before the session ends, since the registry is reached through
    // it.
    const bool wrote = session.handset().registry().ShowKey(HKEY_CURRENT_USER, u"Software\\Harnova\\Clock", &shown);
    return {status, out.str(), wrote};
}

// Changed counts commands, not values: the first alarm line writes five values and adds one, and
// the Use=0 line brings it to 2. For mday the write and the delete of 4 make 2, while deleting the
// absent 9 adds nothing. Names keep their spelling, as in "07" and "ringtonename", and 0x1e is
// stored as 30.
TEST(CatalogueCommands, WriteTheSettingsAndCountEachCommandOnce) {
    const Played played = Play(
        "alarm 07 Hour=7 Minute=0x1e Name=\"Wake up\" RingTonePath=\\Windows\\a.mp3 ringtonename=Bell\n"
        "alarm 07 Use=0\n"
        "reg show HKCU\\Software\\Harnova\\Clock\\Alarm\\07\n"
        "reg show HKCU\\Software\\Harnova\\Clock\\Alarm\n"
        "mday 4 Month=5 Day=17 Name=\n"
        "mday 4 delete\n"
        "mday 9 delete\n"
        "reg show \"HKCU\\Software\\Harnova\\Clock\\Memorial Day\"\n");
    EXPECT_EQ(played.status, qvsim::kExitOk) << played.output;
    EXPECT_EQ(played.output,
              "  Hour = dword 7\n"
              "  Minute = dword 30\n"
              "  Name = sz \"Wake up\"\n"
              "  RingTonePath = sz \"\\Windows\\a.mp3\"\n"
              "  ringtonename = sz \"Bell\"\n"
              "  Use = dword 0\n"
              "  Changed = dword 2\n"
              "  07\\\n"
              "no such key: HKCU\\Software\\Harnova\\Clock\\Memorial Day\\9\n"
              "  Changed = dword 2\n");
}

// 0xFFFFFFFF plus one wraps to 0. The string "41" is not read as a number: it counts as 0, so the
// next command stores dword 1 and not 42.
TEST(CatalogueCommands, ChangedWrapsAndAMalformedCounterCountsAsZero) {
    const Played played = Play(
        "reg set HKCU\\Software\\Harnova\\Clock\\Alarm Changed dword 0xFFFFFFFF\n"
        "alarm 1 Hour=7\n"
        "reg set \"HKCU\\Software\\Harnova\\Clock\\Memorial Day\" Changed sz 41\n"
        "mday 1 Day=1\n"
        "reg show HKCU\\Software\\Harnova\\Clock\\Alarm\n"
        "reg show \"HKCU\\Software\\Harnova\\Clock\\Memorial Day\"\n");
    EXPECT_EQ(played.status, qvsim::kExitOk) << played.output;
    EXPECT_EQ(played.output,
              "  Changed = dword 0\n"
              "  1\\\n"
              "  Changed = dword 1\n"
              "  1\\\n");
}

// The line with a good Minute and a bad Hour matters most: wroteClock stays false, so the
// arguments are all checked before the first value is stored. 0x100000000 is one more than a dword
// can hold.
TEST(CatalogueCommands, BadArgumentsStopTheRunBeforeAnythingIsWritten) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"alarm 3", "-:1: usage: alarm NAME VALUE=DATA ...|NAME delete\n"},
        {"alarm 3 Hour", "-:1: bad VALUE=DATA \"Hour\": want a value name, '=' and the data\n"},
        {"alarm 3 =7", "-:1: bad VALUE=DATA \"=7\": want a value name, '=' and the data\n"},
        {"alarm 3 Minute=0 Hour=-1", "-:1: bad DATA of Hour: "},
        {"mday 3 Day=0x100000000", "-:1: bad DATA of Day: "},
        {"alarm a\\b Hour=7", "-:1: bad NAME \"a\\b\": want a subkey name without '\\'\n"},
        {"alarm \"\" Hour=7", "-:1: bad NAME \"\": want a subkey name without '\\'\n"},
    };
    for (const auto& c : cases) {
        const Played played = Play(c.line);
        EXPECT_EQ(played.status, qvsim::kExitBadCommand) << c.line;
        // rfind with position 0 tests for a prefix. The two "bad DATA" cases give only the start
        // of their message, so the comparison cannot be for equality.
        EXPECT_EQ(played.output.rfind(c.message, 0), 0u) << c.line << "\n" << played.output;
        EXPECT_FALSE(played.wroteClock) << c.line;
    }
}

}  // namespace
