// `say`, `now` and `view`: lines for the person who reads a run, the story
// it tells, the moment the handset's clock shows, and how much of the
// service's trace is printed.
#include <cstdio>
#include <string>

#include "CommandHandlers.h"
#include "Handset.h"
#include "Session.h"
#include "kernel/Calendar.h"

namespace qvsim {

// TEXT is the words joined by single spaces, as for expect: quotes group
// words and keep their spacing, and # still begins a comment.
CommandResult OnSay(Session& session, const CommandArgs& args) {
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) text += (i ? " " : "") + args[i];
    session.Narrate(text);
    return CommandResult::Done();
}

// "2026-01-05 09:00:00 Monday +00:00"
CommandResult OnNow(Session& session, const CommandArgs&) {
    static const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                            "Saturday"};
    handset::Handset& phone = session.handset();
    const SYSTEMTIME local = phone.LocalTime();
    const int offset = phone.ZoneOffsetMinutes();
    const int magnitude = offset < 0 ? -offset : offset;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    session.Answer(handset::FormatWall(phone.LocalNow()) + " " + kWeekdays[local.wDayOfWeek % 7] + " " + zone);
    return CommandResult::Done();
}

// The events view (as --events) or the full trace, from here on.
CommandResult OnView(Session& session, const CommandArgs& args) {
    CommandResult bad;
    auto index = Choice(args[0], {"events", "trace"}, "view", &bad);
    if (!index) return bad;
    session.SetEventsOnly(*index == 0);
    return CommandResult::Done();
}

}  // namespace qvsim
