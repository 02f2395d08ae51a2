// Conversion between the phone's UTF-16 text and the UTF-8 of scripts and the
// terminal, used wherever the handset reads a command or prints what the
// service wrote. Both directions accept any input: what cannot be decoded
// (an unpaired surrogate, an ill-formed UTF-8 sequence) becomes U+FFFD, one
// replacement for each maximal piece that cannot be read.
#pragma once

#include <string>
#include <string_view>

namespace handset {

inline bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
inline char32_t JoinSurrogates(char16_t high, char16_t low) {
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
}

// Writes the UTF-8 form of one code point (one to four bytes) at out; returns
// the end of what it wrote.
inline char* PutUtf8(char* out, char32_t point) {
    if (point < 0x80) {
        *out++ = static_cast<char>(point);
        return out;
    }
    if (point < 0x800) {
        *out++ = static_cast<char>(0xC0 | (point >> 6));
    } else if (point < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (point >> 12));
        *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (point >> 18));
        *out++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (point & 0x3F));
    return out;
}

std::string ToUtf8(std::u16string_view text);
// The same, appended to out, so a caller can reuse one buffer.
void AppendUtf8(std::string* out, std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace handset
