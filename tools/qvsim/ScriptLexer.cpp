/*
 * Checks a line's bytes, then cuts it into words in one pass from left to right. Because
 * CheckCharacters runs first, the splitter can go byte by byte: blanks, quotes, backslashes and #
 * are ASCII and never occur inside a longer UTF-8 sequence. Each word keeps its offsets, from
 * which RawTextFrom cuts the text as written.
 */
#include "ScriptLexer.h"

#include <cstdint>
#include <cstdio>

namespace qvsim {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Length of the well-formed UTF-8 sequence at text[i], or 0 when there is
// none there (overlong forms, surrogates and code points past U+10FFFF are
// not well-formed).
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length;
    uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 80 would be an overlong form and ED A0 80 a surrogate; narrowing the second byte's
        // range shuts both out.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the line is refused before its absent bytes are read.
    if (text.size() - i < length) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

bool CheckCharacters(std::string_view line, std::string* error) {
    for (size_t i = 0; i < line.size();) {
        const uint8_t c = static_cast<uint8_t>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02x", c);
            *error = (c == 0 ? std::string("NUL byte") : std::string("control character ") + code) +
                     " in line (column " + std::to_string(i + 1) + ")";
            return false;
        }
        const size_t length = Utf8SequenceLength(line, i);
        if (length == 0) {
            *error = "line is not UTF-8 (column " + std::to_string(i + 1) + ")";
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

bool SplitScriptLine(std::string_view line, std::vector<ScriptWord>* words, std::string* error) {
    words->clear();
    if (!CheckCharacters(line, error)) return false;
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && IsBlank(line[i])) ++i;
        if (i == n || line[i] == '#') break;
        ScriptWord word;
        word.begin = i;
        while (i < n && !IsBlank(line[i])) {
            if (line[i] != '"') {
                word.text += line[i++];
                continue;
            }
            const size_t quoteAt = i++;
            word.quoted = true;
            for (;;) {
                if (i == n) {
                    *error = "unterminated quote (column " + std::to_string(quoteAt + 1) + ")";
                    // Drops the words already split, so a failed line leaves none behind.
                    words->clear();
                    return false;
                }
                // Tested before the closing quote, or an escaped quote would end the quoted part.
                // A backslash before anything else falls through to the last branch and stays in
                // the text.
                if (line[i] == '\\' && i + 1 < n && line[i + 1] == '"') {
                    word.text += '"';
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    break;
                } else {
                    word.text += line[i++];
                }
            }
        }
        word.end = i;
        words->push_back(std::move(word));
    }
    return true;
}

std::string RawTextFrom(std::string_view line, const std::vector<ScriptWord>& words, size_t first) {
    if (first >= words.size()) return std::string();
    // The offsets take in the quotes: for the line say "a b"  c # x and first 1, the result is "a
    // b"  c, with both spaces kept.
    const size_t begin = words[first].begin;
    return std::string(line.substr(begin, words.back().end - begin));
}

}  // namespace qvsim
