/*
 * Reduces a bubble's HTML to one line of plain text and copies caller text under a length limit.
 * PlainTextFromHtml works in two passes: the first drops tags and decodes entities into a raw
 * string, the second collapses the white space in it. A breaking tag only adds a space to the raw
 * string, so the second pass alone settles the spacing.
 */
#include "shell/BubbleText.h"

#include <cstdint>

#include "text/AsciiCase.h"

namespace handset {

namespace {

// Longest entity name looked for after '&', "#x10FFFF" included.
constexpr size_t kMaxEntityLength = 8;

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

bool IsAlnum(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

// Tags that end a line or a block of text: the shell shows a break there.
bool IsBreakingTag(const std::u16string& name) {
    static const char16_t* const kNames[] = {u"br", u"p",  u"div", u"li", u"ul", u"ol", u"tr", u"table", u"hr",
                                             u"h1", u"h2", u"h3",  u"h4", u"h5", u"h6", u"blockquote",
                                             u"body", u"html"};
    for (const char16_t* known : kNames)
        if (name == known) return true;
    return false;
}

// The lower-case name of the tag whose text (between '<' and '>') is given.
std::u16string TagName(std::u16string_view tag) {
    // The name ends at the first character that is neither letter nor digit: "/p" gives "p", "br/"
    // gives "br", and "!--" gives an empty name, which breaks nothing.
    size_t i = 0;
    if (i < tag.size() && tag[i] == u'/') ++i;
    std::u16string name;
    while (i < tag.size() && IsAlnum(tag[i])) name += FoldAsciiChar(tag[i++]);
    return name;
}

void AppendCodePoint(uint32_t cp, std::u16string* out) {
    if (cp < 0x10000) {
        *out += static_cast<char16_t>(cp);
        return;
    }
    // Above 0xFFFF a surrogate pair is needed: 0x1F600 leaves 0xF600, which gives 0xD83D and
    // 0xDE00.
    cp -= 0x10000;
    *out += static_cast<char16_t>(0xD800 + (cp >> 10));
    *out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
}

// The text an entity name (between '&' and ';') stands for; false when it
// is not one the shell knows.
bool DecodeEntity(std::u16string_view name, std::u16string* out) {
    // Names match in lower case only. nbsp becomes a plain space and so collapses like one.
    static const struct {
        const char16_t* name;
        char16_t text;
    } kNamed[] = {{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", u' '}};
    for (const auto& entity : kNamed)
        if (name == entity.name) {
            *out += entity.text;
            return true;
        }
    if (name.size() < 2 || name[0] != u'#') return false;
    const bool hex = name[1] == u'x' || name[1] == u'X';
    const size_t first = hex ? 2 : 1;
    if (first >= name.size()) return false;
    uint32_t cp = 0;
    for (size_t i = first; i < name.size(); ++i) {
        const char16_t c = name[i];
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        cp = cp * (hex ? 16 : 10) + digit;
        // Testing after each digit keeps cp small enough that the next multiplication cannot
        // overflow 32 bits.
        if (cp > 0x10FFFF) return false;
    }
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    AppendCodePoint(cp, out);
    return true;
}

}  // namespace

std::u16string PlainTextFromHtml(std::u16string_view html) {
    std::u16string raw;
    size_t i = 0;
    // Tags and entities are handled in the same pass, so a '<' that comes from a decoded entity is
    // text and never opens a tag.
    while (i < html.size()) {
        const char16_t c = html[i];
        if (c == u'<') {
            const size_t close = html.find(u'>', i + 1);
            if (close != std::u16string_view::npos) {
                if (IsBreakingTag(TagName(html.substr(i + 1, close - i - 1)))) raw += u' ';
                i = close + 1;
                continue;
            }
        } else if (c == u'&') {
            // The window holds the longest name plus its semicolon, so a stray '&' does not search
            // the whole text.
            const size_t semicolon = html.substr(i + 1, kMaxEntityLength + 1).find(u';');
            if (semicolon != std::u16string_view::npos && DecodeEntity(html.substr(i + 1, semicolon), &raw)) {
                // Skips the '&', the name and the semicolon: for "lt" the semicolon is at 2 and i
                // moves by 4.
                i += semicolon + 2;
                continue;
            }
        }
        raw += c;
        ++i;
    }

    std::u16string text;
    bool pendingSpace = false;
    for (char16_t c : raw) {
        if (IsSpace(c)) {
            // A space is only noted here and written before the next visible character, so leading
            // and trailing white space never reach the text.
            pendingSpace = !text.empty();
            continue;
        }
        if (pendingSpace) text += u' ';
        pendingSpace = false;
        text += c;
    }
    return text;
}

// The length is tested before each character is read, so a text without a NUL is not read past
// maxLength.
std::u16string BoundedText(const char16_t* text, size_t maxLength) {
    std::u16string copy;
    if (text == nullptr) return copy;
    while (copy.size() < maxLength && text[copy.size()] != 0) copy += text[copy.size()];
    return copy;
}

}  // namespace handset
