// The `alarm` and `mday` commands: the Clock application writes or deletes
// one alarm or memorial day, as it does on the phone, and then adds 1 to the
// root's "Changed" so that the service's watch re-reads the settings.
//
//   alarm NAME VALUE=DATA ...   mday NAME VALUE=DATA ...
//   alarm NAME delete           mday NAME delete
//
// NAME is the subkey's name as written. VALUE must be one the Clock writes
// (apps/ClockApp.h), which also gives its type: the texts as REG_SZ, the others
// as REG_DWORD (decimal or 0x hex). Every argument is checked before anything
// is written.
#include <string>
#include <vector>

#include "CommandHandlers.h"
#include "Handset.h"
#include "NearestNames.h"
#include "Parse.h"
#include "Session.h"
#include "apps/ClockApp.h"
#include "registry/ControllerRegistry.h"
#include "registry/RegistryData.h"
#include "text/Utf.h"

namespace qvsim {

namespace {

using handset::ClockApp;
using handset::ClockEntryKind;
using handset::ClockValue;

// The value names of kind, as a message lists them.
std::string ValueNames(ClockEntryKind kind) {
    std::string names;
    for (const ClockValue& value : ClockApp::Values(kind)) {
        if (!names.empty()) names += ", ";
        names += value.name;
    }
    return names;
}

std::string UnknownValue(ClockEntryKind kind, const char* command, const std::string& name) {
    std::vector<std::string_view> known;
    for (const ClockValue& value : ClockApp::Values(kind)) known.push_back(value.name);
    const std::vector<std::string> nearest = NearestNames(name, known);
    std::string message = "unknown " + std::string(command) + " value \"" + name + "\"";
    if (!nearest.empty()) message += " (did you mean " + JoinAlternatives(nearest) + "?)";
    return message + "; the values are " + ValueNames(kind) + " (help " + command + ")";
}

bool ParseWrite(ClockEntryKind kind, const char* command, const std::string& word, handset::RegistryValue* write,
                std::string* error) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0) {
        *error = "bad VALUE=DATA \"" + word + "\": want a value name, '=' and the data";
        return false;
    }
    const std::string name = word.substr(0, equals);
    const std::string text = word.substr(equals + 1);
    const ClockValue* known = ClockApp::FindValue(kind, name);
    if (!known) {
        *error = UnknownValue(kind, command, name);
        return false;
    }
    write->name = handset::FromUtf8(name);
    if (known->isText) {
        write->type = REG_SZ;
        write->data = handset::StringData(handset::FromUtf8(text));
        return true;
    }
    uint32_t value = 0;
    std::string numberError;
    if (!ParseNumber(text, &value, &numberError)) {
        *error = "bad DATA of " + name + ": " + numberError;
        return false;
    }
    write->type = REG_DWORD;
    write->data = handset::DwordData(value);
    return true;
}

CommandResult Refused(const std::string& what, LONG code) {
    return CommandResult::Bad(what + " failed with error " + std::to_string(code));
}

CommandResult WriteSetting(Session& session, const CommandArgs& args, ClockEntryKind kind, const char* command) {
    const std::string& entryName = args[0];
    if (entryName.empty() || entryName.find('\\') != std::string::npos)
        return CommandResult::Bad(std::string("bad NAME \"") + entryName + "\": want a subkey name without '\\'");
    const std::u16string name = handset::FromUtf8(entryName);
    ClockApp clock(session.handset().registry());

    if (args.size() == 2 && args[1] == "delete") {
        const LONG result = clock.DeleteEntry(kind, name);
        if (result == ERROR_FILE_NOT_FOUND)
            return NoSuchKey(session, "HKCU\\" + handset::ToUtf8(ClockApp::Root(kind)) + "\\" + entryName);
        if (result != ERROR_SUCCESS) return Refused(std::string(command) + " delete", result);
        return CommandResult::Done();
    }
    std::vector<handset::RegistryValue> writes;
    for (size_t i = 1; i < args.size(); ++i) {
        handset::RegistryValue write;
        std::string error;
        if (!ParseWrite(kind, command, args[i], &write, &error)) return CommandResult::Bad(error);
        writes.push_back(std::move(write));
    }
    const LONG result = clock.WriteEntry(kind, name, writes);
    if (result != ERROR_SUCCESS) return Refused(command, result);
    return CommandResult::Done();
}

}  // namespace

CommandResult OnAlarm(Session& session, const CommandArgs& args) {
    return WriteSetting(session, args, ClockEntryKind::Alarm, "alarm");
}

CommandResult OnMDay(Session& session, const CommandArgs& args) {
    return WriteSetting(session, args, ClockEntryKind::MemorialDay, "mday");
}

}  // namespace qvsim
