// Reading the registry-export format (RegExportFormat.h).
#include <algorithm>

#include "registry/ControllerRegistry.h"
#include "registry/RegExportFormat.h"
#include "registry/RegistryData.h"
#include "registry/RegistryTree.h"
#include "text/AsciiCase.h"
#include "text/Utf.h"

namespace handset {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

// The digit's value from 0 to 15 in either letter case, or -1 for any other character, which
// callers use as the test for a hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One value line, with the lines that continue it: the text joined, and where
// in the joined text each of its lines begins, so an error finds its line.
struct LogicalLine {
    std::string text;
    std::vector<std::pair<size_t, size_t>> starts;   // offset in text, line number

    size_t LineAt(size_t offset) const {
        size_t line = starts.front().second;
        for (const auto& [start, number] : starts)
            if (start <= offset) line = number;
        return line;
    }
};

// Goes through the lines once, from top to bottom, and appends a change for each key or value
// line. A key line sets the section that the value lines after it belong to. The first error ends
// the run. The section is not reset by Run, so a parser serves for one text; both output pointers
// must outlive it.
class Parser {
public:
    Parser(std::vector<RegChange>* changes, TextError* error) : m_changes(changes), m_error(error) {}

    bool Run(const std::vector<std::string>& lines, size_t firstLine);

private:
    // Always false, so a caller can record the error and leave in one statement.
    bool _Fail(size_t line, std::string message) {
        *m_error = {line, std::move(message)};
        return false;
    }
    bool _Section(std::string_view text, size_t line);
    bool _Value(const LogicalLine& value);
    // A quoted text from text[*pos] (the opening quote) to its closing quote.
    bool _Quoted(std::string_view text, size_t* pos, size_t line, const char* what, std::string* out);
    // Reads from offset pos of the joined text, just past the colon, and appends to bytes.
    bool _HexBytes(const LogicalLine& value, size_t pos, std::vector<BYTE>* bytes);

    std::vector<RegChange>* m_changes;
    TextError* m_error;
    // Set from the header line; _Value needs it to know whether some hex data must be widened.
    bool m_regedit4 = false;
    // None until the first key line. Value lines are accepted only under Key.
    enum class Section { None, Key, Deleted } m_section = Section::None;
    // Root and path of the latest key line, copied into each value change below it.
    HKEY m_root = nullptr;
    std::u16string m_subKey;
};

bool Parser::Run(const std::vector<std::string>& lines, size_t firstLine) {
    if (lines.empty()) return _Fail(firstLine, "empty file, not a registry export");
    // Only the right end is trimmed, so a header with blanks before it is refused.
    const std::string_view header = TrimRight(lines[0]);
    m_regedit4 = header == kRegExportHeader4;
    if (header != kRegExportHeader && !m_regedit4)
        return _Fail(firstLine, std::string("not a registry export file: want \"") + kRegExportHeader + "\" or \"" +
                                    kRegExportHeader4 + "\" on the first line");
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t number = firstLine + i;
        const std::string_view text = TrimRight(TrimLeft(lines[i]));
        if (text.empty() || text.front() == ';') continue;
        if (text.front() == '[') {
            if (!_Section(text, number)) return false;
            continue;
        }
        LogicalLine value;
        value.text = text;
        value.starts.emplace_back(0, number);
        // Hex data goes on after a backslash at the end of the line.
        while (!value.text.empty() && value.text.back() == '\\' && i + 1 < lines.size()) {
            value.text.pop_back();
            ++i;
            value.starts.emplace_back(value.text.size(), firstLine + i);
            value.text += TrimRight(TrimLeft(lines[i]));
        }
        if (!_Value(value)) return false;
    }
    return true;
}

bool HoldsLineBreakOrNul(std::u16string_view name) {
    // The length is given explicitly because the literal begins with a NUL; without it the set of
    // characters would be empty.
    return name.find_first_of(std::u16string_view(u"\0\r\n", 3)) != std::u16string_view::npos;
}

bool Parser::_Section(std::string_view text, size_t line) {
    // Run has made sure that the text begins with '['. A lone "[" fails here, so the substr below
    // has both brackets to take off.
    if (text.back() != ']') return _Fail(line, "a key line must end with ']'");
    std::string_view path = text.substr(1, text.size() - 2);
    const bool deletion = !path.empty() && path.front() == '-';
    if (deletion) path.remove_prefix(1);
    if (path.empty()) return _Fail(line, "empty key name");
    const std::string rootName(path.substr(0, path.find('\\')));
    HKEY root = nullptr;
    std::u16string subKey;
    if (!ControllerRegistry::ParseRootedPath(FromUtf8(path), &root, &subKey)) {
        std::u16string ignored;
        // Parsing the root name by itself tells the two errors apart: if that works, the fault
        // lies in the path below the root.
        if (!ControllerRegistry::ParseRootedPath(FromUtf8(rootName), &root, &ignored))
            return _Fail(line, "unknown root key \"" + rootName +
                                   "\": the handset has HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE");
        return _Fail(line, "bad key path \"" + std::string(path) +
                               "\": an empty name between backslashes or a name longer than 255 characters");
    }
    while (!subKey.empty() && subKey.back() == u'\\') subKey.pop_back();
    // Tested once trailing backslashes are gone, so a root name followed by one still counts as
    // the root.
    if (deletion && subKey.empty()) return _Fail(line, "a root key cannot be deleted");
    // Levels are backslashes plus one: Software\Harnova\Clock has two and is three levels deep.
    // The root itself is level zero.
    if (static_cast<size_t>(std::count(subKey.begin(), subKey.end(), u'\\')) + (subKey.empty() ? 0 : 1) > kMaxKeyDepth)
        return _Fail(line, "key path deeper than " + std::to_string(kMaxKeyDepth) + " levels");
    // What the registry takes but no export or save can write back.
    if (HoldsLineBreakOrNul(subKey)) return _Fail(line, "a key name holds a NUL or a line break");
    // A key line makes a change of its own, so a key without values is created as well.
    RegChange change;
    change.kind = deletion ? RegChange::Kind::DeleteKey : RegChange::Kind::CreateKey;
    change.root = root;
    change.subKey = subKey;
    m_changes->push_back(std::move(change));
    m_section = deletion ? Section::Deleted : Section::Key;
    m_root = root;
    m_subKey = subKey;
    return true;
}

bool Parser::_Quoted(std::string_view text, size_t* pos, size_t line, const char* what, std::string* out) {
    out->clear();
    // Works byte by byte on UTF-8, where no part of a longer character can look like a quote or a
    // backslash. *pos moves past the closing quote only on success.
    for (size_t i = *pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            *pos = i + 1;
            return true;
        }
        if (c == '\\') {
            // A backslash at the very end escapes nothing, and is reported as a missing closing
            // quote.
            if (i + 1 >= text.size()) break;
            const char escaped = text[++i];
            if (escaped != '\\' && escaped != '"')
                return _Fail(line, std::string("bad escape \\") + escaped + " in " + what +
                                       ": write a backslash as \\\\ and a quote as \\\"");
        }
        // text[i] is by now the escaped character if there was a backslash, so an escaped quote is
        // kept as data and does not end the text.
        out->push_back(text[i]);
    }
    return _Fail(line, std::string(what) + " has no closing quote");
}

bool Parser::_HexBytes(const LogicalLine& value, size_t pos, std::vector<BYTE>* bytes) {
    const std::string& text = value.text;
    // Stays true at the end after a last comma, which is accepted: 00,11, gives two bytes, and no
    // data at all gives none.
    bool expectByte = true;   // at the start, or after a comma
    while (pos < text.size()) {
        if (IsBlank(text[pos])) {
            ++pos;
            continue;
        }
        if (text[pos] == ',') {
            if (expectByte) return _Fail(value.LineAt(pos), "empty byte in hex data (two commas, or one at the start)");
            expectByte = true;
            ++pos;
            continue;
        }
        const int high = HexDigit(text[pos]);
        const int low = pos + 1 < text.size() ? HexDigit(text[pos + 1]) : -1;
        // A byte is exactly two digits. The look at a third one refuses 001 instead of splitting
        // it, and expectByte refuses 00 11, where the comma is missing.
        if (!expectByte || high < 0 || low < 0 || (pos + 2 < text.size() && HexDigit(text[pos + 2]) >= 0))
            return _Fail(value.LineAt(pos), "bad hex data at \"" + text.substr(pos, 8) +
                                                "\": want bytes of two hex digits separated by commas");
        bytes->push_back(static_cast<BYTE>(high << 4 | low));
        expectByte = false;
        pos += 2;
    }
    // The limit concerns the value as a whole, so the error names its first line.
    if (bytes->size() > kMaxValueBytes)
        return _Fail(value.starts.front().second,
                     "value data longer than " + std::to_string(kMaxValueBytes) + " bytes");
    return true;
}

bool Parser::_Value(const LogicalLine& value) {
    const std::string& text = value.text;
    const size_t line = value.starts.front().second;
    if (m_section == Section::None) return _Fail(line, "a value line before any [KEY] line");
    if (m_section == Section::Deleted) return _Fail(line, "a value line under a [-KEY] deletion");
    RegChange change;
    change.root = m_root;
    change.subKey = m_subKey;
    size_t pos = 0;
    // The name stays empty, which stands for the default value.
    if (text[0] == '@') {
        pos = 1;
    } else if (text[0] == '"') {
        std::string name;
        if (!_Quoted(text, &pos, line, "a value name", &name)) return false;
        change.name = FromUtf8(name);
        // Measured after the conversion from UTF-8, so the limit counts UTF-16 units and not the
        // bytes of the file.
        if (change.name.size() > kMaxValueNameChars)
            return _Fail(line, "value name longer than " + std::to_string(kMaxValueNameChars) + " characters");
        if (HoldsLineBreakOrNul(change.name)) return _Fail(line, "a value name holds a NUL or a line break");
    } else {
        return _Fail(line, "not a key line ([KEY]) nor a value line (\"NAME\"=DATA or @=DATA)");
    }
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos >= text.size() || text[pos] != '=') return _Fail(line, "want '=' after the value name");
    ++pos;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    const std::string_view data = std::string_view(text).substr(pos);
    // Run joins lines for any kind of value, so text and dword data have to refuse the joined form
    // themselves.
    const bool continued = value.starts.size() > 1;

    if (data == "-") {
        change.kind = RegChange::Kind::DeleteValue;
    } else if (!data.empty() && data.front() == '"') {
        if (continued) return _Fail(line, "only hex data goes on after a backslash at the end of a line");
        std::string quoted;
        size_t end = pos;
        if (!_Quoted(text, &end, line, "the text", &quoted)) return false;
        // Blanks at the end of the line were trimmed before, so whatever is left after the closing
        // quote is an error.
        if (end != text.size()) return _Fail(line, "text after the closing quote");
        change.kind = RegChange::Kind::SetValue;
        change.type = REG_SZ;
        change.data = StringData(FromUtf8(quoted));
    } else if (StartsWithAsciiNoCase(data, "dword:")) {
        if (continued) return _Fail(line, "only hex data goes on after a backslash at the end of a line");
        const std::string_view digits = data.substr(6);
        DWORD number = 0;
        // Eight digits are 32 bits, the most a DWORD can take without losing bits in the shifts
        // below.
        if (digits.empty() || digits.size() > 8 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigit(c) >= 0; }))
            return _Fail(line, "bad dword \"" + std::string(digits) + "\": want up to 8 hex digits, as dword:0000000a");
        // Each digit moves the earlier ones up by four bits: 1f goes from 1 to 16 + 15 = 31.
        for (char c : digits) number = number << 4 | static_cast<DWORD>(HexDigit(c));
        change.kind = RegChange::Kind::SetValue;
        change.type = REG_DWORD;
        change.data = DwordData(number);
    } else if (StartsWithAsciiNoCase(data, "hex")) {
        size_t at = pos + 3;
        // Plain hex: means REG_BINARY. A number in parentheses replaces it and is itself hex, so
        // hex(b) is type 11.
        DWORD type = REG_BINARY;
        if (at < text.size() && text[at] == '(') {
            const size_t close = text.find(')', at);
            // A missing ')' gives empty digits and so ends in the error below; close + 1 is
            // reached only with a real position.
            const std::string_view digits =
                close == std::string::npos ? std::string_view() : std::string_view(text).substr(at + 1, close - at - 1);
            if (digits.empty() || digits.size() > 8 ||
                !std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigit(c) >= 0; }))
                return _Fail(line, "bad hex(TYPE): want the type number in up to 8 hex digits, as hex(2):");
            type = 0;
            for (char c : digits) type = type << 4 | static_cast<DWORD>(HexDigit(c));
            at = close + 1;
        }
        if (at >= text.size() || text[at] != ':') return _Fail(line, "want ':' after hex or hex(TYPE)");
        change.kind = RegChange::Kind::SetValue;
        change.type = type;
        // Takes the whole LogicalLine, so a bad byte is reported on the continuation line that
        // holds it.
        if (!_HexBytes(value, at + 1, &change.data)) return false;
        // The older format keeps the text of these types in 8-bit characters.
        if (m_regedit4 && (type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
            std::vector<BYTE> wide;
            // Each byte gets a zero high byte: 25 00 becomes 25 00 00 00. This doubles the size,
            // so data that passed the limit in _HexBytes has to be measured again.
            for (BYTE b : change.data) wide.insert(wide.end(), {b, 0});
            change.data = std::move(wide);
            if (change.data.size() > kMaxValueBytes)
                return _Fail(line, "value data longer than " + std::to_string(kMaxValueBytes) +
                                       " bytes once widened to UTF-16");
        }
    } else {
        return _Fail(line, "bad value data: want \"text\", dword:, hex:, hex(TYPE): or - (delete)");
    }
    // Reached only when the whole line was read, so a refused line leaves no partial change.
    m_changes->push_back(std::move(change));
    return true;
}

}  // namespace

// Parses into a list of its own and hands it over at the end, so *changes keeps its old content
// when the text is refused.
bool ParseRegExport(const std::vector<std::string>& lines, size_t firstLine, std::vector<RegChange>* changes,
                    TextError* error) {
    std::vector<RegChange> parsed;
    Parser parser(&parsed, error);
    if (!parser.Run(lines, firstLine)) return false;
    *changes = std::move(parsed);
    return true;
}

// Keeps the order of the file, which matters when a key is deleted and then filled again. Changes
// made before a refused one stay in place.
bool ApplyRegChanges(ControllerRegistry& registry, const std::vector<RegChange>& changes, std::string* error) {
    for (const RegChange& change : changes) {
        LONG result = ERROR_SUCCESS;
        switch (change.kind) {
        case RegChange::Kind::CreateKey: result = registry.CreateKey(change.root, change.subKey); break;
        case RegChange::Kind::DeleteKey: result = registry.DeleteKey(change.root, change.subKey); break;
        case RegChange::Kind::SetValue:
            result = registry.SetValue(change.root, change.subKey, change.name, change.type, change.data);
            break;
        case RegChange::Kind::DeleteValue:
            result = registry.DeleteValue(change.root, change.subKey, change.name);
            break;
        }
        const bool deletion = change.kind == RegChange::Kind::DeleteKey || change.kind == RegChange::Kind::DeleteValue;
        // Not found is passed over for deletions only, since what they ask for already holds; from
        // a create or a set it counts as a refusal.
        if (result == ERROR_SUCCESS || (deletion && result == ERROR_FILE_NOT_FOUND)) continue;
        *error = "the registry refused a change to " + ToUtf8(change.subKey) + " with error " + std::to_string(result);
        return false;
    }
    return true;
}

}  // namespace handset
