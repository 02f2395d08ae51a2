// `fail`, `expect`, `quit` and `help`: the commands about the run itself
// rather than the phone's user.
#include <optional>
#include <string>
#include <vector>

#include "ClockValues.h"
#include "CommandHandlers.h"
#include "Handset.h"
#include "NearestNames.h"
#include "Parse.h"
#include "Session.h"
#include "faults/FaultableCalls.h"
#include "faults/Faults.h"

namespace qvsim {

namespace {

// Null when name is a call the handset can make fail (or "new", the
// allocations); else what is wrong.
std::optional<std::string> CheckCallName(const std::string& name) {
    if (handset::IsFaultableCall(name) || name == handset::Faults::kAllocationName) return std::nullopt;
    const std::vector<std::string> nearest = NearestNames(name, handset::FaultableCalls());
    std::string message = "unknown CALL \"" + name + "\": the handset cannot make it fail";
    if (!nearest.empty()) message += " (nearest: " + JoinAlternatives(nearest) + ")";
    return message;
}

}  // namespace

CommandResult OnFail(Session& session, const CommandArgs& args) {
    if (const auto bad = CheckCallName(args[0])) return CommandResult::Bad(*bad);
    uint32_t count = 1;
    std::optional<uint32_t> error;
    std::string why;
    if (args.size() >= 2 && !ParseNumber(args[1], &count, &why)) return CommandResult::Bad(why);
    if (args.size() == 3) {
        uint32_t number = 0;
        if (!ParseNumber(args[2], &number, &why)) return CommandResult::Bad(why);
        error = number;
    }
    // For new, the third word is how many allocations pass first.
    if (args[0] == handset::Faults::kAllocationName)
        session.handset().faults().ArmAllocations(count, error.value_or(0));
    else
        session.handset().faults().Arm(args[0], count, error);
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

// `help` lists the commands; `help COMMAND` shows one, and for `alarm` and
// `mday` also the values the Clock writes.
CommandResult OnHelp(Session& session, const CommandArgs& args) {
    std::vector<std::string> lines;
    if (args.size() == 0) {
        lines = HelpLines();
    } else {
        std::string error;
        std::vector<std::string> topic;
        for (const ScriptWord& word : args.words) topic.push_back(word.text);
        if (!TopicHelpLines(topic, &lines, &error)) return CommandResult::Bad(error);
        if (topic.size() == 1 && (topic[0] == "alarm" || topic[0] == "mday")) {
            const auto values = ClockValueHelp(topic[0] == "alarm" ? handset::ClockEntryKind::Alarm
                                                                   : handset::ClockEntryKind::MemorialDay);
            lines.insert(lines.end(), values.begin(), values.end());
        }
    }
    for (const std::string& line : lines) session.Answer(line);
    return CommandResult::Done();
}

}  // namespace qvsim
