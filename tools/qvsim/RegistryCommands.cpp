// The `reg` sub-commands: the controller reads and writes the handset's
// registry directly, as a test bench would, without the Clock's "Changed".
#include <string>
#include <vector>

#include "CommandHandlers.h"
#include "Handset.h"
#include "Parse.h"
#include "Session.h"
#include "registry/ControllerRegistry.h"
#include "registry/RegExportFormat.h"
#include "registry/RegistryTree.h"
#include "state/AtomicFile.h"
#include "text/TextLines.h"
#include "text/Utf.h"

namespace qvsim {

namespace {

// A registry key split into its root and the path below it. subKey is empty when the path names
// the root itself, which OnRegDelete checks before it deletes a key.
struct KeyPath {
    HKEY root = nullptr;
    std::u16string subKey;
};

bool ParseKey(const std::string& text, KeyPath* key, std::string* error) {
    if (handset::ControllerRegistry::ParseRootedPath(handset::FromUtf8(text), &key->root, &key->subKey)) return true;
    *error = "bad KEY \"" + text + "\": want HKCU\\... or HKLM\\...";
    return false;
}

// Registry string data: UTF-16LE with its terminating NUL.
std::vector<BYTE> StringData(const std::string& text) {
    std::vector<BYTE> data;
    // Goes by UTF-16 code units, low byte first: "A" gives 41 00, and a character past U+FFFF
    // gives two surrogates, so four bytes.
    for (char16_t c : handset::FromUtf8(text)) {
        data.push_back(static_cast<BYTE>(c & 0xFF));
        data.push_back(static_cast<BYTE>(c >> 8));
    }
    // The terminator is part of the data, so an empty text still gives two bytes rather than none.
    data.push_back(0);
    data.push_back(0);
    return data;
}

// Least significant byte first, as REG_DWORD data is laid out: 0x12345678 becomes 78 56 34 12.
std::vector<BYTE> DwordData(uint32_t value) {
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

// Turns a registry error code into a bad-command result. ERROR_INVALID_PARAMETER gets the limits
// spelled out; another code stands as a bare number.
CommandResult Refused(const char* what, LONG code) {
    std::string why;
    if (code == ERROR_INVALID_PARAMETER)
        why = " (the registry's limits: key names of at most " + std::to_string(handset::kMaxKeyNameChars) +
              " characters, keys at most " + std::to_string(handset::kMaxKeyDepth) + " levels deep, value names of at most " + std::to_string(handset::kMaxValueNameChars) +
              " characters, data of at most " + std::to_string(handset::kMaxValueBytes) + " bytes)";
    return CommandResult::Bad(std::string(what) + " failed with error " + std::to_string(code) + why);
}

// The shared last step of OnRegSet and OnRegSetRaw: args[0] is the key, args[1] the value name,
// and data is already encoded for type. The key is parsed here, after the callers have parsed the
// data, so when both are bad the data's error is the one reported.
CommandResult WriteValue(Session& session, const CommandArgs& args, DWORD type, const std::vector<BYTE>& data,
                         const char* what) {
    KeyPath key;
    std::string error;
    if (!ParseKey(args[0], &key, &error)) return CommandResult::Bad(error);
    const LONG result = session.handset().registry().SetValue(key.root, key.subKey, handset::FromUtf8(args[1]), type, data);
    if (result != ERROR_SUCCESS) return Refused(what, result);
    return CommandResult::Done();
}

}  // namespace

// Answers instead of failing: the result is Done, so the script runs on, and a following expect
// can look for the text.
CommandResult NoSuchKey(Session& session, const std::string& key) {
    session.Answer("no such key: " + key);
    return CommandResult::Done();
}

CommandResult OnRegSet(Session& session, const CommandArgs& args) {
    const std::string& type = args[2];
    const std::string& text = args[3];
    std::string error;
    if (type == "dword") {
        uint32_t value;
        if (!ParseNumber(text, &value, &error)) return CommandResult::Bad(error);
        return WriteValue(session, args, REG_DWORD, DwordData(value), "reg set");
    }
    if (type == "sz") return WriteValue(session, args, REG_SZ, StringData(text), "reg set");
    if (type == "expand_sz") return WriteValue(session, args, REG_EXPAND_SZ, StringData(text), "reg set");
    if (type == "binary") {
        std::vector<uint8_t> bytes;
        if (!ParseHexBytes(text, &bytes, &error)) return CommandResult::Bad(error);
        return WriteValue(session, args, REG_BINARY, bytes, "reg set");
    }
    return CommandResult::Bad("bad TYPE \"" + type + "\": want dword, sz, expand_sz or binary");
}

// Takes the type as a number and the data as hex bytes, so a test can ask for pairs OnRegSet does
// not build, such as REG_DWORD with three bytes. The length is not compared with the type here.
CommandResult OnRegSetRaw(Session& session, const CommandArgs& args) {
    uint32_t type;
    std::vector<uint8_t> bytes;
    std::string error;
    // The type is parsed first and a failure stops there, so error holds the type's message when
    // both are bad.
    if (!ParseNumber(args[2], &type, &error) || !ParseHexBytes(args[3], &bytes, &error))
        return CommandResult::Bad(error);
    return WriteValue(session, args, type, bytes, "reg setraw");
}

CommandResult OnRegDelete(Session& session, const CommandArgs& args) {
    KeyPath key;
    std::string error;
    if (!ParseKey(args[0], &key, &error)) return CommandResult::Bad(error);
    handset::ControllerRegistry& registry = session.handset().registry();
    // Two arguments name a value in the key, one the key itself.
    if (args.size() == 2) {
        const LONG result = registry.DeleteValue(key.root, key.subKey, handset::FromUtf8(args[1]));
        if (result == ERROR_FILE_NOT_FOUND) {
            session.Answer("no such value");
            return CommandResult::Done();
        }
        if (result != ERROR_SUCCESS) return Refused("reg delete", result);
        return CommandResult::Done();
    }
    // Checked before the registry is called, since an empty subKey would make DeleteKey act on the
    // root itself.
    if (key.subKey.empty()) return CommandResult::Bad("reg delete: a root key cannot be deleted");
    const LONG result = registry.DeleteKey(key.root, key.subKey);
    if (result == ERROR_FILE_NOT_FOUND) {
        return NoSuchKey(session, args[0]);
    }
    if (result != ERROR_SUCCESS) return Refused("reg delete", result);
    return CommandResult::Done();
}

CommandResult OnRegShow(Session& session, const CommandArgs& args) {
    KeyPath key;
    std::string error;
    if (!ParseKey(args[0], &key, &error)) return CommandResult::Bad(error);
    std::vector<std::string> lines;
    if (!session.handset().registry().ShowKey(key.root, key.subKey, &lines)) return NoSuchKey(session, args[0]);
    // Each line is answered on its own, so expect matches text within one line and not across two.
    for (const std::string& line : lines) session.Answer(line);
    return CommandResult::Done();
}

// KEY and everything under it, in the registry-export format, as the
// registry editor writes it (UTF-16LE with its byte-order mark).
CommandResult OnRegExport(Session& session, const CommandArgs& args) {
    KeyPath key;
    std::string error;
    if (!ParseKey(args[0], &key, &error)) return CommandResult::Bad(error);
    std::vector<std::string> lines;
    if (!handset::FormatRegExport(session.handset().registry(), key.root, key.subKey, &lines, &error)) {
        // A second look after the export failed, with null outputs because just the key's
        // existence matters. It tells a missing key, which is answered, from the other failures,
        // which end as a bad command.
        if (!session.handset().registry().ListKey(key.root, key.subKey, nullptr, nullptr))
            return NoSuchKey(session, args[0]);
        return CommandResult::Bad("reg export: " + error);
    }
    std::string path;
    // Resolved after formatting, so a missing key is reported first, even when the file name is
    // bad too, and no file is written for it.
    if (!session.hostFiles().Resolve(args[1], &path, &error)) return CommandResult::Bad("reg export: " + error);
    if (!handset::WriteFileAtomically(path, handset::EncodeRegExportFile(lines), &error))
        return CommandResult::Bad("reg export: " + error);
    return CommandResult::Done();
}

// All of the file or nothing: every line is read before the first change. A
// file that is not there is a world unlike the script assumed (status 1); a
// file that cannot be read as the format is a bad argument (status 2).
CommandResult OnRegImport(Session& session, const CommandArgs& args) {
    std::string path, bytes, error;
    if (!session.hostFiles().Resolve(args[0], &path, &error)) return CommandResult::Bad("reg import: " + error);
    if (!handset::ReadWholeFile(path, &bytes, &error))
        return CommandResult::WrongState("reg import: cannot read " + args[0] + ": " + error);
    std::vector<std::string> lines;
    std::vector<handset::RegChange> changes;
    handset::TextError textError;
    // The order matters: ParseRegExport needs the decoded lines. Both steps report through the one
    // textError, and the message names the file as it was typed, args[0], rather than the resolved
    // path.
    if (!handset::DecodeTextLines(bytes, &lines, &textError) ||
        !handset::ParseRegExport(lines, 1, &changes, &textError))
        return CommandResult::Bad(textError.Format(args[0]));
    if (!handset::ApplyRegChanges(session.handset().registry(), changes, &error))
        return CommandResult::Bad("reg import: " + error);
    return CommandResult::Done();
}

}  // namespace qvsim
