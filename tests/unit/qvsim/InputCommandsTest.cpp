// qvsim's `key`, `tap`, `lock` and `power` played through a Session: what
// each one does to the handset, and the arguments each one refuses.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Handset.h"
#include "Session.h"
#include "input/InputManager.h"
#include "power/PowerManager.h"
#include "registry/ControllerRegistry.h"

namespace qvsim {
namespace {

// Reads the lock value back from the registry as the handset stored it. The tests here play key,
// tap, lock and power commands through a Session and look at the input, registry and power state
// behind it, or at the message when an argument is refused. A missing value, a wrong type or a
// wrong size gives 0xFFFFFFFF, which can't be mistaken for the 0 or 1 a test expects.
DWORD LockValue(handset::Handset& hs) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!hs.registry().GetValue(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", &type, &data) || type != REG_DWORD ||
        data.size() != 4)
        return 0xFFFFFFFFu;
    // The bytes are little-endian: 01 00 00 00 gives 1. The top byte is widened to DWORD first,
    // since shifting a byte of 0x80 or more by 24 would overflow int.
    return data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24;
}

TEST(InputCommands, EachCommandReachesTheHandset) {
    std::ostringstream out;
    Session session(out);
    handset::Handset& hs = session.handset();
    // Every call plays on the same session, so state and the event count carry over between
    // scripts.
    auto run = [&](const std::string& script) {
        std::istringstream in(script);
        return session.Run(in);
    };
    ASSERT_EQ(run("key 0x41\nkey 0x73 system\ntap 0 0\ntap 239 319\n"), kExitOk);
    // Four commands yield ten events, so the count is of events and not of commands. The second
    // tap is at the last valid pixel of both axes.
    EXPECT_EQ(hs.input().EventsPassedOn(), 10u);
    ASSERT_EQ(run("lock on\n"), kExitOk);
    EXPECT_EQ(LockValue(hs), 1u);
    ASSERT_EQ(run("lock off\n"), kExitOk);
    // "lock off" must store a 0; a deleted value would read as 0xFFFFFFFF.
    EXPECT_EQ(LockValue(hs), 0u);
    // "power on" comes last so that it has to leave another state to pass. The flags are compared
    // whole, so each state must replace the one before it.
    const struct {
        const char* command;
        DWORD state;
    } transitions[] = {
        {"power idle\n", POWER_STATE_IDLE},
        {"power unattended\n", POWER_STATE_UNATTENDED},
        {"power on\n", POWER_STATE_ON},
    };
    for (const auto& t : transitions) {
        ASSERT_EQ(run(t.command), kExitOk);
        EXPECT_EQ(hs.power().StateFlags(), t.state) << t.command;
    }
    EXPECT_EQ(out.str(), "");
}

// Numbers are refused in two stages: "A" and "-1" fail as numbers, while "0x100" and "240" parse
// and then fail their range.
TEST(InputCommands, BadArgumentsStopTheRun) {
    const struct {
        const char* script;
        const char* output;
    } cases[] = {
        {"key\n", "-:1: usage: key VK [system]\n"},
        {"key 0x41 system now\n", "-:1: usage: key VK [system]\n"},
        {"key 0x100\n", "-:1: bad VK \"0x100\": want 0x01 to 0xfe\n"},
        {"key 0\n", "-:1: bad VK \"0\": want 0x01 to 0xfe\n"},
        {"key A\n", "-:1: bad number \"A\": want decimal digits or 0x hex\n"},
        {"key 0x41 sys\n", "-:1: bad key kind \"sys\": want system or nothing\n"},
        {"tap 240 0\n", "-:1: bad X \"240\": want 0 to 239\n"},
        {"tap 0 320\n", "-:1: bad Y \"320\": want 0 to 319\n"},
        {"tap -1 0\n", "-:1: bad number \"-1\": want decimal digits or 0x hex\n"},
        {"tap 5\n", "-:1: usage: tap X Y\n"},
        {"lock yes\n", "-:1: bad lock state \"yes\": want on or off\n"},
        {"power off\n", "-:1: bad power state \"off\": want idle, unattended or on\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        Session session(out);
        std::istringstream in(c.script);
        EXPECT_EQ(session.Run(in), kExitBadCommand) << c.script;
        EXPECT_EQ(out.str(), c.output) << c.script;
        // A fresh session starts at zero events, so this shows that a refused command sent
        // nothing, even where its first argument was good, as in "tap 0 320".
        EXPECT_EQ(session.handset().input().EventsPassedOn(), 0u) << c.script;
    }
}

}  // namespace
}  // namespace qvsim
