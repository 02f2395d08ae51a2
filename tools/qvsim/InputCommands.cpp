// `key`, `tap`, `lock` and `power`: the user's keys and taps, the device lock
// and the power manager's transitions.
#include <string>
#include <vector>

#include "CommandHandlers.h"
#include "Handset.h"
#include "Parse.h"
#include "Session.h"
#include "input/InputManager.h"
#include "notify/UserNotifications.h"
#include "power/PowerManager.h"
#include "registry/ControllerRegistry.h"

namespace qvsim {

namespace {

// A screen coordinate from 0 to limit - 1.
bool ParseCoordinate(const std::string& name, const std::string& text, int limit, int* value, std::string* error) {
    uint32_t number;
    if (!ParseNumber(text, &number, error)) return false;
    // The number is unsigned, so only the upper end needs a test: with a limit of 240, 239 passes
    // and 240 is refused. Passing also means the value fits in an int. The cast relies on limit
    // not being negative.
    if (number >= static_cast<uint32_t>(limit)) {
        *error = "bad " + name + " \"" + text + "\": want 0 to " + std::to_string(limit - 1);
        return false;
    }
    *value = static_cast<int>(number);
    return true;
}

}  // namespace

CommandResult OnKey(Session& session, const CommandArgs& args) {
    uint32_t vk;
    std::string error;
    if (!ParseNumber(args[0], &vk, &error)) return CommandResult::Bad(error);
    // Both ends are checked before the key is sent: 0 and 0xFF are refused, 0x01 and 0xFE pass.
    if (vk == 0 || vk > 0xFE) return CommandResult::Bad("bad VK \"" + args[0] + "\": want 0x01 to 0xfe");
    bool systemKey = false;
    if (args.size() == 2) {
        // A second word other than "system" is an error instead of being ignored, so a misspelling
        // does not send an ordinary key.
        if (args[1] != "system") return CommandResult::Bad("bad key kind \"" + args[1] + "\": want system or nothing");
        systemKey = true;
    }
    session.handset().input().Key(vk, systemKey);
    return CommandResult::Done();
}

CommandResult OnTap(Session& session, const CommandArgs& args) {
    int x, y;
    std::string error;
    // The screen size is read on each tap, so the limits follow the current metrics. The || stops
    // at the first bad coordinate: if both are wrong, the message is about X. Past this test both
    // x and y have been set.
    if (!ParseCoordinate("X", args[0], GetSystemMetrics(SM_CXSCREEN), &x, &error) ||
        !ParseCoordinate("Y", args[1], GetSystemMetrics(SM_CYSCREEN), &y, &error))
        return CommandResult::Bad(error);
    session.handset().input().Tap(x, y);
    return CommandResult::Done();
}

// "Lock" under HKLM "System\State": 1 locked, 0 unlocked.
CommandResult OnLock(Session& session, const CommandArgs& args) {
    uint32_t locked;
    if (args[0] == "on")
        locked = 1;
    else if (args[0] == "off")
        locked = 0;
    else
        return CommandResult::Bad("bad lock state \"" + args[0] + "\": want on or off");
    // A REG_DWORD is four bytes, lowest first, so locked = 1 is stored as 01 00 00 00.
    const std::vector<BYTE> data = {static_cast<BYTE>(locked), 0, 0, 0};
    session.handset().registry().SetValue(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", REG_DWORD, data);
    return CommandResult::Done();
}

// The state bits and name of each transition; into the on state the device
// also fires its wake-up event.
CommandResult OnPower(Session& session, const CommandArgs& args) {
    // A reference, so the transitions act on the handset's own power manager.
    handset::PowerManager& power = session.handset().power();
    if (args[0] == "idle") {
        power.Transition(POWER_STATE_IDLE, u"useridle");
    } else if (args[0] == "unattended") {
        power.Transition(POWER_STATE_UNATTENDED, u"unattended");
    } else if (args[0] == "on") {
        // The transition is made first and the wake-up event fired after it returns; keep this
        // order so the event does not precede the change of state.
        power.Transition(POWER_STATE_ON, u"on");
        session.handset().notifications().FireEvent(NOTIFICATION_EVENT_WAKEUP);
    } else {
        // An unknown word ends here with no transition made and no event fired.
        return CommandResult::Bad("bad power state \"" + args[0] + "\": want idle, unattended or on");
    }
    return CommandResult::Done();
}

}  // namespace qvsim
