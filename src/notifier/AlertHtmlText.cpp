/*
 * Escapes text in one pass over the input, so the ampersand of an entity just written is not
 * escaped again: "<&" becomes "&lt;&amp;".
 */
#include "notifier/AlertHtmlText.h"

std::u16string EscapeHtmlText(std::u16string_view text) {
    std::u16string escaped;
    escaped.reserve(text.size());
    for (const char16_t c : text) {
        switch (c) {
        case u'&': escaped += u"&amp;"; break;
        case u'<': escaped += u"&lt;"; break;
        case u'>': escaped += u"&gt;"; break;
        case u'"': escaped += u"&quot;"; break;
        case u'\'': escaped += u"&#39;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}
