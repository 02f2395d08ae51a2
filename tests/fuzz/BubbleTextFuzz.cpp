// Fuzz target "bubbletext": the plain text the handset reports for a bubble's
// HTML. For any HTML the text is trimmed, its white space single spaces, no
// longer than the HTML, and prints as UTF-8; and any text escaped as the
// service escapes names (& < > " ') comes back as that text with its white
// space collapsed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "shell/BubbleText.h"
#include "text/Utf.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

std::u16string Collapsed(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        if (IsSpace(c)) {
            if (!out.empty() && out.back() != u' ') out += u' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

std::u16string Escaped(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

void CheckShape(const std::u16string& html, const std::u16string& text) {
    Check(text.size() <= html.size());
    Check(text.empty() || (text.front() != u' ' && text.back() != u' '));
    for (size_t i = 0; i < text.size(); ++i) {
        Check(text[i] == u' ' || !IsSpace(text[i]));
        Check(i == 0 || text[i] != u' ' || text[i - 1] != u' ');
    }
    const std::string printed = handset::ToUtf8(text);
    Check(printed.size() <= 3 * text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvfuzz::FuzzInput in(data, size);
    const bool asUtf16 = in.Byte() & 1;
    std::u16string html;
    if (asUtf16) {
        while (!in.Empty()) {
            const char16_t low = in.Byte();
            html.push_back(static_cast<char16_t>(low | in.Byte() << 8));
        }
    } else {
        html = handset::FromUtf8(in.Rest());
    }
    CheckShape(html, handset::PlainTextFromHtml(html));
    Check(handset::PlainTextFromHtml(Escaped(html)) == Collapsed(html));
    return 0;
}
