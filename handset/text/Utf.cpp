#include "text/Utf.h"

#include <cstdint>

namespace handset {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (cp >> 10));
        out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    }
}

// The well-formed UTF-8 sequences, by lead byte: how many continuation bytes
// follow and the range the first of them must lie in. The narrowed ranges
// shut out overlong forms, encoded surrogates and values above U+10FFFF.
struct LeadByte {
    int continuationBytes;  // -1: the byte cannot start a sequence
    uint8_t firstLow;
    uint8_t firstHigh;
};

LeadByte ClassifyLead(uint8_t b) {
    if (b < 0x80) return {0, 0, 0};
    if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
    if (b == 0xE0) return {2, 0xA0, 0xBF};
    if (b == 0xED) return {2, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
    if (b == 0xF0) return {3, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
    if (b == 0xF4) return {3, 0x80, 0x8F};
    return {-1, 0, 0};
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    AppendUtf8(&out, text);
    return out;
}

void AppendUtf8(std::string* target, std::u16string_view text) {
    // Room for the longest encoding (three bytes a unit), written in place.
    std::string& out = *target;
    const size_t start = out.size();
    out.resize(start + text.size() * 3);
    char* const begin = out.data() + start;
    char* p = begin;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (ch < 0x80) {
            *p++ = static_cast<char>(ch);
        } else if (IsHighSurrogate(ch) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            p = PutUtf8(p, JoinSurrogates(ch, text[i + 1]));
            ++i;
        } else if (IsHighSurrogate(ch) || IsLowSurrogate(ch)) {
            p = PutUtf8(p, kReplacement);
        } else {
            p = PutUtf8(p, ch);
        }
    }
    out.resize(start + static_cast<size_t>(p - begin));
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t lead = static_cast<uint8_t>(text[i]);
        const LeadByte kind = ClassifyLead(lead);
        if (kind.continuationBytes == 0) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        if (kind.continuationBytes < 0) {
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }

        // Take continuation bytes while they fit; a sequence cut short is
        // replaced as one piece and decoding resumes at the byte that broke it.
        char32_t cp = lead & (0x3F >> kind.continuationBytes);
        size_t next = i + 1;
        int taken = 0;
        while (taken < kind.continuationBytes && next < text.size()) {
            const uint8_t b = static_cast<uint8_t>(text[next]);
            const uint8_t low = taken == 0 ? kind.firstLow : 0x80;
            const uint8_t high = taken == 0 ? kind.firstHigh : 0xBF;
            if (b < low || b > high) break;
            cp = (cp << 6) | (b & 0x3F);
            ++next;
            ++taken;
        }
        AppendUtf16(out, taken == kind.continuationBytes ? cp : kReplacement);
        i = next;
    }
    return out;
}

}  // namespace handset
