#include "RegistryText.h"

#include "../../src/app/platform/Registry.h"

namespace handset {

namespace {

void AppendHex(std::string* out, const std::vector<BYTE>& data) {
    static const char kDigits[] = "0123456789abcdef";
    for (BYTE b : data) {
        out->push_back(kDigits[b >> 4]);
        out->push_back(kDigits[b & 0x0f]);
    }
}

void AppendUtf8(std::string* out, char32_t cp) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::string RegistryUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate
        }
        AppendUtf8(&out, c);
    }
    return out;
}

std::u16string RegistryStringText(const std::vector<BYTE>& data) {
    std::u16string text;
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
        if (data.size() == 4) {
            DWORD value = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24);
            return out + " " + std::to_string(value);
        }
        break;
    case REG_SZ:
    case REG_EXPAND_SZ:
        out = type == REG_SZ ? "sz" : "expand_sz";
        return out + " \"" + RegistryUtf8(RegistryStringText(data)) + "\"";
    case REG_BINARY: out = "binary"; break;
    case REG_MULTI_SZ: out = "multi_sz"; break;
    default: out = std::to_string(type); break;
    }
    if (!data.empty()) {
        out.push_back(' ');
        AppendHex(&out, data);
    }
    return out;
}

std::string QuoteIfNeeded(const std::string& text) {
    bool needsQuotes = text.empty();
    for (char c : text)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') needsQuotes = true;
    return needsQuotes ? "\"" + text + "\"" : text;
}

std::string FormatKeyPath(HKEY root, const std::vector<std::u16string>& names) {
    std::string out = root == HKEY_LOCAL_MACHINE ? "HKLM" : "HKCU";
    for (const auto& name : names) {
        out.push_back('\\');
        out += RegistryUtf8(name);
    }
    return out;
}

}  // namespace handset
