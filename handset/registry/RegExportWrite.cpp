// Writing the registry-export format (RegExportFormat.h).
#include <algorithm>

#include "registry/ControllerRegistry.h"
#include "registry/RegExportFormat.h"
#include "registry/RegistryText.h"
#include "text/AsciiCase.h"
#include "text/HexText.h"
#include "text/TextLines.h"
#include "text/Utf.h"

namespace handset {

namespace {

// Longest line the writer makes of hex data, the continuing backslash included.
constexpr size_t kMaxHexLineColumns = 80;

// A name or text the format can carry: one line of well-formed text without NUL.
bool IsWritableText(std::u16string_view text) {
    // A line break inside a name would split one line of the export in two, so such text is
    // refused here and not escaped.
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c == 0 || c == u'\r' || c == u'\n'; }))
        return false;
    // The lines are built as UTF-8. Text that the conversion alters, such as an unpaired
    // surrogate, comes back different from the round trip and is refused, so that no changed name
    // goes out unnoticed.
    return FromUtf8(ToUtf8(text)) == text;
}

// Puts a backslash before each backslash and quote, so C:\a becomes "C:\\a" with its quotes. Going
// through the UTF-8 bytes one at a time works because the bytes of a multi-byte character are all
// 0x80 or above and cannot be mistaken for either sign.
std::string QuotedText(std::u16string_view text) {
    std::string out = "\"";
    for (char c : ToUtf8(text)) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Takes digits from the low end and puts each in front of the last, then pads with zeros. The loop
// runs at least once, so 0 gives "0" and not an empty text. 26 gives "1a" with minDigits 1 and
// "0000001a" with minDigits 8; longer numbers are not cut.
std::string HexNumber(DWORD value, int minDigits) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdef"[value & 0x0f]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
    return digits;
}

// REG_SZ data that "text" gives back byte for byte: the characters, one NUL at the end.
bool IsPlainText(const std::vector<BYTE>& data, std::u16string* text) {
    // The data must end in a whole NUL character, so an odd length or a missing terminator sends
    // the value to the hex form.
    if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 2] != 0 || data.back() != 0) return false;
    *text = RegistryStringText(data);
    // The length check catches data the text does not account for. For the six bytes 41 00 00 00
    // 00 00, a text of one character explains only 1 * 2 + 2 = 4, so the value is written as hex
    // and keeps its extra bytes.
    return text->size() * 2 + 2 == data.size() && IsWritableText(*text);
}

// Head and data share the first line, and empty data leaves the head alone on it.
void AppendHexValue(const std::string& head, const std::vector<BYTE>& data, std::vector<std::string>* lines) {
    std::string line = head;
    for (size_t i = 0; i < data.size(); ++i) {
        std::string piece = HexByte(data[i]);
        if (i + 1 < data.size()) piece.push_back(',');
        // The extra 1 keeps room for the continuing backslash. With two-digit bytes a continuation
        // line takes 2 + 25 * 3 = 77 columns; another byte with its comma would need 77 + 3 + 1 =
        // 81, so it moves to the next line. The first byte stays beside the head even when a long
        // value name already fills the line.
        if (i > 0 && line.size() + piece.size() + 1 > kMaxHexLineColumns) {
            lines->push_back(line + "\\");
            line = "  ";
        }
        line += piece;
    }
    lines->push_back(line);
}

// Picks the readable form only when it loses nothing; the rest falls through to hex with the type
// number. A REG_DWORD of three bytes, for example, is written as hex(4): followed by those bytes.
void AppendValue(const RegistryValue& value, std::vector<std::string>* lines) {
    const std::string name = value.name.empty() ? "@" : QuotedText(value.name);
    std::u16string text;
    DWORD number = 0;
    if (value.type == REG_SZ && IsPlainText(value.data, &text)) {
        lines->push_back(name + "=" + QuotedText(text));
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        // The bytes are stored low byte first, so 10 27 00 00 gives 0x2710 and the text
        // dword:00002710. The top byte is cast before its shift because a byte of 0x80 or more
        // would otherwise be shifted into the sign bit of an int.
        number = value.data[0] | value.data[1] << 8 | value.data[2] << 16 | static_cast<DWORD>(value.data[3]) << 24;
        lines->push_back(name + "=dword:" + HexNumber(number, 8));
    } else if (value.type == REG_BINARY) {
        AppendHexValue(name + "=hex:", value.data, lines);
    } else {
        AppendHexValue(name + "=hex(" + HexNumber(value.type, 1) + "):", value.data, lines);
    }
}

// Tells just two roots apart. AppendOneKey calls it after ListKey has accepted the root.
std::string RootName(HKEY root) { return root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER"; }

// Writes the key's header, its values and a closing blank line, and leaves the names of its
// subkeys in subkeys for AppendKey to walk. On failure lines may already hold part of the key.
bool AppendOneKey(const ControllerRegistry& registry, HKEY root, const std::u16string& subKey, std::vector<std::string>* lines,
                  std::vector<std::u16string>* subkeys, std::string* error) {
    std::vector<RegistryValue> values;
    if (!registry.ListKey(root, subKey, &values, subkeys)) {
        *error = "no such key";
        return false;
    }
    std::string header = "[" + RootName(root);
    if (!subKey.empty()) header.append("\\").append(ToUtf8(subKey));
    lines->push_back(header + "]");
    for (const RegistryValue& value : values) {
        // Names have no hex form to fall back on, unlike string data, so one unwritable name fails
        // the whole export.
        if (!IsWritableText(value.name)) {
            *error = "value name " + QuotedText(value.name) + " in " + ToUtf8(subKey) +
                     " holds a line break or NUL, which the export format cannot carry";
            return false;
        }
        AppendValue(value, lines);
    }
    lines->push_back("");
    // Checked now, before AppendKey joins these names into paths that become header lines.
    for (const std::u16string& name : *subkeys) {
        if (!IsWritableText(name)) {
            *error = "key name \"" + ToUtf8(name) + "\" holds a line break or NUL, which the export format cannot carry";
            return false;
        }
    }
    return true;
}

// The key and everything below it, each key before its subkeys, in order;
// walked from a list, not by recursion, so that no depth exhausts the stack.
bool AppendKey(const ControllerRegistry& registry, HKEY root, const std::u16string& subKey, std::vector<std::string>* lines,
               std::string* error) {
    // Used as a stack: the path at the back is written next.
    std::vector<std::u16string> pending = {subKey};
    std::vector<std::u16string> subkeys;
    while (!pending.empty()) {
        const std::u16string path = std::move(pending.back());
        pending.pop_back();
        subkeys.clear();
        if (!AppendOneKey(registry, root, path, lines, &subkeys, error)) return false;
        // Pushed in reverse so that the first subkey ends on top. With subkeys a and b, b is
        // pushed and then a, so a and all below it are written before b.
        for (auto name = subkeys.rbegin(); name != subkeys.rend(); ++name)
            pending.push_back(path.empty() ? *name : path + u"\\" + *name);
    }
    return true;
}

}  // namespace

// Builds the export in a local list and moves it to lines at the end, so a failed export leaves
// the caller's lines as they were.
bool FormatRegExport(const ControllerRegistry& registry, HKEY root, const std::u16string& subKey,
                     std::vector<std::string>* lines, std::string* error) {
    std::vector<std::string> out = {kRegExportHeader, ""};
    // The path as the registry spells it, whatever case the caller used.
    std::u16string path;
    std::u16string rest = subKey;
    while (!rest.empty() && rest.back() == u'\\') rest.pop_back();
    size_t start = 0;
    // Goes down one name at a time, looking each up among the subkeys of the path found so far to
    // pick up its stored spelling.
    while (start < rest.size()) {
        size_t end = rest.find(u'\\', start);
        if (end == std::u16string::npos) end = rest.size();
        std::u16string wanted = rest.substr(start, end - start);
        std::vector<std::u16string> subkeys;
        // The path built so far names no key. AppendKey then fails on that same path and sets the
        // error, so none is needed here.
        if (!registry.ListKey(root, path, nullptr, &subkeys)) break;
        auto found = std::find_if(subkeys.begin(), subkeys.end(),
                                  [&](const std::u16string& name) { return EqualsAsciiNoCase(name, wanted); });
        // A name that is not found is kept as the caller typed it, which leads to the failure in
        // AppendKey and not to an export of the parent key.
        path += (path.empty() ? u"" : u"\\") + (found != subkeys.end() ? *found : wanted);
        start = end + 1;
    }
    if (!AppendKey(registry, root, path, &out, error)) return false;
    *lines = std::move(out);
    return true;
}

// Produces UTF-16 with the low byte first, opened by the byte order mark FF FE, and ends every
// line, the last included, with CR LF.
std::string EncodeRegExportFile(const std::vector<std::string>& lines) {
    std::string bytes = "\xFF\xFE";
    for (const std::string& line : lines) bytes += Utf16LeBytes(line + "\r\n");
    return bytes;
}

}  // namespace handset
