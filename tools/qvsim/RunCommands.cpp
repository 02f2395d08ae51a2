// `fail`, `expect`, `quit` and `help`: the commands about the run itself
// rather than the phone's user.
#include <algorithm>

#include "CommandHandlers.h"
#include "Handset.h"
#include "Parse.h"
#include "Session.h"
#include "faults/Faults.h"

namespace qvsim {

namespace {

bool IsCallName(const std::string& name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

CommandResult OnFail(Session& session, const CommandArgs& args) {
    if (!IsCallName(args[0])) return CommandResult::Bad("bad CALL \"" + args[0] + "\": want a platform call's name");
    uint32_t count = 1;
    std::string error;
    if (args.size() == 2 && !ParseNumber(args[1], &count, &error)) return CommandResult::Bad(error);
    session.handset().faults().Arm(args[0], count);
    return CommandResult::Done();
}

// TEXT is the words after "expect" (or "expect no") joined by single spaces;
// a quoted "no" is text, not the negation.
CommandResult OnExpect(Session& session, const CommandArgs& args) {
    const bool negated = !args.words[0].quoted && args[0] == "no";
    if (negated && args.size() == 1) return CommandResult::Bad("usage: expect [no] TEXT");
    const size_t first = negated ? 1 : 0;
    std::string text;
    for (size_t i = first; i < args.size(); ++i) {
        if (i > first) text += ' ';
        text += args[i];
    }
    if (text.empty()) return CommandResult::Bad("expect: TEXT is empty");

    const bool seen = session.expectWindow().AnyLineContains(text);
    if (seen == negated) return CommandResult::ExpectFailed(std::string("expect failed: ") + (negated ? "no " : "") + text);
    return CommandResult::Done();
}

CommandResult OnQuit(Session&, const CommandArgs&) { return CommandResult::Quit(); }

CommandResult OnHelp(Session& session, const CommandArgs&) {
    for (const std::string& line : HelpLines()) session.Answer(line);
    return CommandResult::Done();
}

}  // namespace qvsim
