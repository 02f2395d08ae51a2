// `time` and `wait`: the commands that move the handset's clock.
#include "CommandHandlers.h"
#include "Handset.h"
#include "Parse.h"
#include "Session.h"
#include "kernel/Calendar.h"

namespace qvsim {

namespace {

// The last moment the clock can show; no wait may go past it.
const handset::WallMs kLastMoment = LastClockMoment();
// The earliest moment the clock may show: the first a saved state can hold.
const handset::WallMs kFirstMoment = FirstClockMoment();

handset::WallMs WallOf(const ScriptDate& date, const ScriptTime& time) {
    return handset::WallFromParts(date.year, date.month, date.day, time.hour, time.minute, time.second);
}

// Both forms of wait end here. When WaitFor returns false the wait was cut short, and the clock is
// read again for the message, so it shows where time really stopped.
CommandResult Wait(Session& session, uint64_t ms) {
    if (session.WaitFor(ms)) return CommandResult::Done();
    return CommandResult::WrongState("interrupted: the clock stands at " + handset::FormatWall(session.handset().LocalNow()));
}

// args[0] is the word until itself. Three arguments mean a date and a time; with two, the date is
// passed as empty text and args[1] is the time.
CommandResult WaitUntil(Session& session, const CommandArgs& args) {
    const handset::WallMs now = session.handset().LocalNow();
    handset::WallMs target;
    std::string error;
    if (!ParseWaitUntil(args.size() == 3 ? args[1] : "", args.size() == 3 ? args[2] : args[1], now, &target, &error))
        return CommandResult::Bad(error);
    // The cast needs a target no earlier than now: a negative difference would turn into an
    // enormous unsigned wait.
    return Wait(session, static_cast<uint64_t>(target - now));
}

}  // namespace

CommandResult OnTime(Session& session, const CommandArgs& args) {
    ScriptDate date;
    ScriptTime time;
    std::string error;
    if (!ParseDate(args[0], &date, &error) || !ParseTime(args[1], &time, &error)) return CommandResult::Bad(error);
    session.handset().SetLocalTimeQuietly(WallOf(date, time));
    return CommandResult::Done();
}

// Parses exactly as OnTime does and differs in the last call: this one is the user's own change,
// which the command table describes as a jump that fires the time-change event.
CommandResult OnSetTime(Session& session, const CommandArgs& args) {
    ScriptDate date;
    ScriptTime time;
    std::string error;
    if (!ParseDate(args[0], &date, &error) || !ParseTime(args[1], &time, &error)) return CommandResult::Bad(error);
    session.handset().UserSetLocalTime(WallOf(date, time));
    return CommandResult::Done();
}

CommandResult OnSetZone(Session& session, const CommandArgs& args) {
    int offsetMinutes = 0;
    std::string error;
    if (!ParseZone(args[0], &offsetMinutes, &error)) return CommandResult::Bad(error);
    // Local time moves with the zone; it must stay where the clock can be kept.
    const handset::WallMs moved = session.handset().LocalNow() +
                                  static_cast<handset::WallMs>(offsetMinutes - session.handset().ZoneOffsetMinutes()) * 60000;
    // Both limits are tested before UserSetZone, so a refused zone changes nothing. Example: at
    // 09:00 in zone +00:00, setzone +02:00 gives (120 - 0) * 60000 = 7200000 ms, so moved is
    // 11:00.
    if (moved < kFirstMoment) return CommandResult::Bad("the clock cannot go before 1601-01-01");
    if (moved > kLastMoment) return CommandResult::Bad("the clock cannot go past 30827-12-31");
    session.handset().UserSetZone(offsetMinutes);
    return CommandResult::Done();
}

CommandResult OnWait(Session& session, const CommandArgs& args) {
    // A quoted "until" is not the keyword; it goes on to ParseDuration like any other word.
    if (args[0] == "until" && !args.words[0].quoted) {
        if (args.size() < 2) return CommandResult::Bad("usage: wait until [DATE] TIME");
        return WaitUntil(session, args);
    }
    // The table lets up to three arguments through for the until form, so extra words after a
    // duration must be refused here.
    if (args.size() != 1) return CommandResult::Bad("usage: wait DURATION | until [DATE] TIME");
    uint64_t ms;
    std::string error;
    if (!ParseDuration(args[0], &ms, &error)) return CommandResult::Bad(error);
    const handset::WallMs now = session.handset().LocalNow();
    // Comparing with the time left, rather than adding ms to now, keeps a huge duration from
    // overflowing the sum.
    if (ms > static_cast<uint64_t>(kLastMoment - now)) return CommandResult::Bad("the clock cannot go past 30827-12-31");
    return Wait(session, ms);
}

}  // namespace qvsim
