// `bubbles`, `softkey` and `dismiss`: the user reads the notification bubbles
// the shell shows, chooses one's soft key, or closes one without a soft key.
// A bubble is named by its id (decimal or 0x hex); one that is not showing,
// or a label it does not carry, stops the run with status 1 and a message
// that names the bubbles and soft keys that do show.
#include <cstdio>
#include <string>

#include "CommandHandlers.h"
#include "Handset.h"
#include "Parse.h"
#include "Session.h"
#include "shell/ShellManager.h"
#include "text/HexText.h"
#include "text/Utf.h"

namespace qvsim {

namespace {

std::string SoftKeyLabels(const handset::ShellManager::Bubble& bubble) {
    std::string labels;
    for (const auto& key : bubble.softKeys) {
        if (!labels.empty()) labels += ' ';
        labels += handset::ToUtf8(key.label);
    }
    return labels;
}

// What shows, for the message of a command aimed at what does not.
std::string ShowingBubbles(Session& session) {
    const auto& bubbles = session.handset().shell().Bubbles();
    if (bubbles.empty()) return "no bubble shows";
    std::string showing = "showing:";
    for (const auto& bubble : bubbles) {
        showing.append(" ").append(handset::HexId(bubble.id)).append(" \"").append(handset::ToUtf8(bubble.title));
        showing.append("\" [").append(SoftKeyLabels(bubble)).append("]");
    }
    return showing;
}

CommandResult NoSuchBubble(Session& session, DWORD id) {
    return CommandResult::WrongState("no bubble " + handset::HexId(id) + " shows; " + ShowingBubbles(session));
}

}  // namespace

CommandResult OnBubbles(Session& session, const CommandArgs&) {
    for (const std::string& line : session.handset().shell().Describe()) session.Answer(line);
    return CommandResult::Done();
}

CommandResult OnSoftKey(Session& session, const CommandArgs& args) {
    uint32_t id;
    std::string error;
    if (!ParseNumber(args[0], &id, &error)) return CommandResult::Bad(error);
    handset::ShellManager& shell = session.handset().shell();
    switch (shell.ChooseSoftKey(id, handset::FromUtf8(args[1]))) {
    case handset::ShellManager::ChoiceResult::NoSuchBubble:
        return NoSuchBubble(session, id);
    case handset::ShellManager::ChoiceResult::NoSuchSoftKey:
        for (const auto& bubble : shell.Bubbles())
            if (bubble.id == id)
                return CommandResult::WrongState("bubble " + handset::HexId(id) + " has no soft key \"" + args[1] +
                                                 "\"; its soft keys: [" + SoftKeyLabels(bubble) + "]");
        return NoSuchBubble(session, id);
    case handset::ShellManager::ChoiceResult::Chosen:
        break;
    }
    return CommandResult::Done();
}

CommandResult OnDismiss(Session& session, const CommandArgs& args) {
    uint32_t id;
    std::string error;
    if (!ParseNumber(args[0], &id, &error)) return CommandResult::Bad(error);
    if (!session.handset().shell().Dismiss(id)) return NoSuchBubble(session, id);
    return CommandResult::Done();
}

}  // namespace qvsim
