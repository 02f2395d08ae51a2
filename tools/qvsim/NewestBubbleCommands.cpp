// `newest softkey LABEL` and `newest dismiss`: the user answers the bubble on
// top, the one shown last, without knowing its id. A script written before
// the run (the randomized simulation's, or a person's) cannot know the ids the
// service will give its alerts; this lets it answer "whatever is ringing now".
// The answer names the bubble acted on, as `bubbles` writes ids ("  0xID"),
// or "  none" when no bubble (with that soft key) shows.
#include <algorithm>
#include <cstdio>
#include <string>

#include "CommandHandlers.h"
#include "Handset.h"
#include "Session.h"
#include "shell/ShellManager.h"
#include "text/HexText.h"
#include "text/Utf.h"

namespace qvsim {

CommandResult OnNewest(Session& session, const CommandArgs& args) {
    handset::ShellManager& shell = session.handset().shell();
    const std::vector<handset::ShellManager::Bubble>& bubbles = shell.Bubbles();
    if (args[0] == "dismiss" && args.size() == 1) {
        if (bubbles.empty()) {
            session.Answer("  none");
            return CommandResult::Done();
        }
        const DWORD id = bubbles.back().id;
        shell.Dismiss(id);
        session.Answer("  " + handset::HexId(id));
        return CommandResult::Done();
    }
    if (args[0] == "softkey" && args.size() == 2) {
        const std::u16string label = handset::FromUtf8(args[1]);
        const auto carries = [&label](const handset::ShellManager::Bubble& bubble) {
            return std::any_of(bubble.softKeys.begin(), bubble.softKeys.end(),
                               [&label](const handset::ShellManager::SoftKey& key) { return key.label == label; });
        };
        const auto it = std::find_if(bubbles.rbegin(), bubbles.rend(), carries);
        if (it == bubbles.rend()) {
            session.Answer("  none");
            return CommandResult::Done();
        }
        const DWORD id = it->id;
        shell.ChooseSoftKey(id, label);
        session.Answer("  " + handset::HexId(id));
        return CommandResult::Done();
    }
    return CommandResult::Bad("usage: newest softkey LABEL | newest dismiss");
}

}  // namespace qvsim
