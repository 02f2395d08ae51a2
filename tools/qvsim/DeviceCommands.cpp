// The commands that play the phone's own state and its other applications:
// the call state, the earphone, the mute and ring-tone settings, the FM
// region and the operator code, the FM radio application, the media player,
// the camera, and the sound files the sound library holds.
#include <optional>
#include <string>

#include "CommandHandlers.h"
#include "Handset.h"
#include "Parse.h"
#include "Session.h"
#include "apps/OtherApps.h"
#include "apps/PhoneSettings.h"
#include "devices/Devices.h"
#include "text/Utf.h"

namespace qvsim {

// Finds word among choices by exact, case-sensitive comparison and returns its position, which the
// handlers below use as an array index or compare with 0. On a match *bad is left alone. On a miss
// the loop has already joined the whole list, so "call busy" yields "usage: call
// incoming|talking|both|end".
std::optional<size_t> Choice(const std::string& word, std::initializer_list<const char*> choices,
                             const char* command, CommandResult* bad) {
    size_t index = 0;
    std::string names;
    for (const char* choice : choices) {
        if (word == choice) return index;
        // The separator goes in before each name but the first, so the list neither starts nor
        // ends with a bar.
        if (!names.empty()) names += '|';
        names += choice;
        ++index;
    }
    *bad = CommandResult::Bad("usage: " + std::string(command) + " " + names);
    return std::nullopt;
}

namespace {


// Built anew for each command over the handset's registry, so no settings object is kept between
// commands.
handset::PhoneSettings Settings(Session& session) { return handset::PhoneSettings(session.handset().registry()); }

}  // namespace

// Reads args[0] without a size check, as the other handlers here do: the table row's minArgs has
// to guarantee that word.
CommandResult OnCall(Session& session, const CommandArgs& args) {
    CommandResult bad;
    auto index = Choice(args[0], {"incoming", "talking", "both", "end"}, "call", &bad);
    if (!index) return bad;
    // Must stay in the order of the words given to Choice, entry for entry: "both" is index 2 and
    // picks states[2], CallState::Both. A word added there without a state here would index past
    // the end.
    const handset::CallState states[] = {handset::CallState::Incoming, handset::CallState::Talking,
                                         handset::CallState::Both, handset::CallState::End};
    Settings(session).SetCall(states[*index]);
    return CommandResult::Done();
}

CommandResult OnEarphone(Session& session, const CommandArgs& args) {
    CommandResult bad;
    auto index = Choice(args[0], {"in", "out"}, "earphone", &bad);
    if (!index) return bad;
    // The first word means true: "in" is index 0 and "out" is index 1, so swapping the two would
    // invert the command.
    Settings(session).SetEarphone(*index == 0);
    return CommandResult::Done();
}

CommandResult OnMute(Session& session, const CommandArgs& args) {
    CommandResult bad;
    auto index = Choice(args[0], {"on", "off"}, "mute", &bad);
    if (!index) return bad;
    Settings(session).SetMute(*index == 0);
    return CommandResult::Done();
}

CommandResult OnRingTone(Session& session, const CommandArgs& args) {
    // Stays nullopt when the second word is absent, which differs from passing an empty string.
    std::optional<std::u16string> script;
    if (args.size() == 2) script = handset::FromUtf8(args[1]);
    Settings(session).SetRingTone(handset::FromUtf8(args[0]), script);
    return CommandResult::Done();
}

CommandResult OnFmRegion(Session& session, const CommandArgs& args) {
    // The word "none" is handled before number parsing and passes nullopt, so it stays distinct
    // from region 0.
    if (args[0] == "none") {
        Settings(session).SetFmRegion(std::nullopt);
        return CommandResult::Done();
    }
    uint32_t region;
    std::string error;
    // ParseNumber supplies the error text. No range is imposed here, so any number it accepts is
    // passed on.
    if (!ParseNumber(args[0], &region, &error)) return CommandResult::Bad(error);
    Settings(session).SetFmRegion(region);
    return CommandResult::Done();
}

CommandResult OnOperator(Session& session, const CommandArgs& args) {
    uint32_t code;
    std::string error;
    if (!ParseNumber(args[0], &code, &error)) return CommandResult::Bad(error);
    Settings(session).SetOperator(code);
    return CommandResult::Done();
}

CommandResult OnFmRadio(Session& session, const CommandArgs& args) {
    CommandResult bad;
    auto index = Choice(args[0], {"playing", "stopped", "closed"}, "fmradio", &bad);
    if (!index) return bad;
    // Parallel to the word list above: "stopped" is index 1 and selects Stopped.
    const handset::FmRadioAppState states[] = {handset::FmRadioAppState::Playing, handset::FmRadioAppState::Stopped,
                                               handset::FmRadioAppState::Closed};
    session.handset().apps().SetFmRadio(states[*index]);
    return CommandResult::Done();
}

CommandResult OnMediaPlayer(Session& session, const CommandArgs& args) {
    CommandResult bad;
    auto index = Choice(args[0], {"playing", "paused", "closed"}, "mediaplayer", &bad);
    if (!index) return bad;
    const handset::MediaPlayerState states[] = {handset::MediaPlayerState::Playing, handset::MediaPlayerState::Paused,
                                                handset::MediaPlayerState::Closed};
    // Goes to the handset's simulated applications, not through the registry-backed Settings used
    // by the call and mute commands.
    session.handset().apps().SetMediaPlayer(states[*index]);
    return CommandResult::Done();
}

CommandResult OnCamera(Session& session, const CommandArgs& args) {
    CommandResult bad;
    auto index = Choice(args[0], {"open", "closed"}, "camera", &bad);
    if (!index) return bad;
    session.handset().apps().SetCamera(*index == 0);
    return CommandResult::Done();
}

CommandResult OnFile(Session& session, const CommandArgs& args) {
    // "bad" is the only second word let through, so from here on the argument count alone tells
    // the two forms apart.
    if (args.size() == 2 && args[1] != "bad") return CommandResult::Bad("usage: file PATH [bad]");
    if (args[0].empty()) return CommandResult::Bad("file: PATH must not be empty");
    // The flag is true for "file PATH" and false for "file PATH bad".
    session.handset().devices().soundLibrary().SetFile(handset::FromUtf8(args[0]), args.size() == 1);
    return CommandResult::Done();
}

}  // namespace qvsim
