/*
 * Turns registry data, names and key paths into the text shown in listings and event lines.
 * FormatRegistryData picks the form by type and falls back to hex bytes, while the other functions
 * prepare strings, quotes and paths.
 */
#include "registry/RegistryText.h"

#include "app/platform/Registry.h"
#include "text/HexText.h"
#include "text/Utf.h"

namespace handset {

namespace {


}  // namespace

std::u16string RegistryStringText(const std::vector<BYTE>& data) {
    std::u16string text;
    // Takes whole 2-byte units, low byte first: 41 00 42 00 00 00 43 00 gives "AB", as the NUL
    // ends it.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

std::string FormatRegistryData(DWORD type, const std::vector<BYTE>& data) {
    std::string out;
    switch (type) {
    case REG_DWORD:
        out = "dword";
        // Any other length falls through to the hex form below, so 01 02 shows as "dword 0102".
        if (data.size() == 4) {
            DWORD value = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24);
            return out + " " + std::to_string(value);
        }
        break;
    case REG_SZ:
    case REG_EXPAND_SZ:
        out = type == REG_SZ ? "sz" : "expand_sz";
        return out + " \"" + ToUtf8(RegistryStringText(data)) + "\"";
    case REG_BINARY: out = "binary"; break;
    case REG_MULTI_SZ: out = "multi_sz"; break;
    default: out = std::to_string(type); break;
    }
    if (!data.empty()) {
        out.push_back(' ');
        out += HexBytes(data);
    }
    return out;
}

std::string QuoteIfNeeded(const std::string& text) {
    // Empty text becomes a pair of quotes, so it stays visible in a line.
    bool needsQuotes = text.empty();
    for (char c : text)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') needsQuotes = true;
    return needsQuotes ? "\"" + text + "\"" : text;
}

std::string FormatKeyPath(HKEY root, const std::vector<std::u16string>& names) {
    // Any root but HKEY_LOCAL_MACHINE shows as HKCU; without names the root stands alone.
    std::string out = root == HKEY_LOCAL_MACHINE ? "HKLM" : "HKCU";
    for (const auto& name : names) {
        out.push_back('\\');
        out += ToUtf8(name);
    }
    return out;
}

}  // namespace handset
