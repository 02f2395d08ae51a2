// `bubbles`, `softkey` and `dismiss`: the user reads the notification bubbles
// the shell shows, chooses one's soft key, or closes one without a soft key.
// A bubble is named by its id (decimal or 0x hex); one that is not showing,
// or a label it does not carry, is an answer line, not an error.
#include <string>

#include "CommandHandlers.h"
#include "Handset.h"
#include "Parse.h"
#include "Session.h"
#include "shell/ShellManager.h"
#include "text/Utf.h"

namespace qvsim {

CommandResult OnBubbles(Session& session, const CommandArgs&) {
    for (const std::string& line : session.handset().shell().Describe()) session.Answer(line);
    return CommandResult::Done();
}

CommandResult OnSoftKey(Session& session, const CommandArgs& args) {
    uint32_t id;
    std::string error;
    if (!ParseNumber(args[0], &id, &error)) return CommandResult::Bad(error);
    switch (session.handset().shell().ChooseSoftKey(id, handset::FromUtf8(args[1]))) {
    case handset::ShellManager::ChoiceResult::NoSuchBubble:
        session.Answer("no such bubble");
        break;
    case handset::ShellManager::ChoiceResult::NoSuchSoftKey:
        session.Answer("no such soft key");
        break;
    case handset::ShellManager::ChoiceResult::Chosen:
        break;
    }
    return CommandResult::Done();
}

CommandResult OnDismiss(Session& session, const CommandArgs& args) {
    uint32_t id;
    std::string error;
    if (!ParseNumber(args[0], &id, &error)) return CommandResult::Bad(error);
    if (!session.handset().shell().Dismiss(id)) session.Answer("no such bubble");
    return CommandResult::Done();
}

}  // namespace qvsim
