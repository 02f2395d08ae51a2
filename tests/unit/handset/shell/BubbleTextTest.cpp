// The plain text the handset reports for a bubble's HTML.
#include <gtest/gtest.h>

#include "shell/BubbleText.h"
#include "text/Utf.h"

namespace {

TEST(BubbleText, HtmlBecomesOneLineOfPlainText) {
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        // The service's own bubbles.
        {"<html><body><p>Wake up</p><p><b>7:00 AM</b></p><body></html>", "Wake up 7:00 AM"},
        {"<html><body><p>Alarm</p><p>FM Radio: 87.50 MHz</p><p><b>7:00 AM</b></p><body></html>",
         "Alarm FM Radio: 87.50 MHz 7:00 AM"},
        {"<html><body><p>Earphone not connected.<br>Unable to use FM radio as alert tone.</p><body></html>",
         "Earphone not connected. Unable to use FM radio as alert tone."},
        // Inline tags join their text; breaking tags in any case and form part it.
        {"a<b>b</b><i>c</i>", "abc"},
        {"x<BR/>y<P CLASS='a'>z</P >w", "x y z w"},
        {"<p></p><br>", ""},
        // Entities, decoded once.
        {"Tom &amp; Jerry &lt;3 &quot;x&quot; &apos;y&apos; a&nbsp;b", "Tom & Jerry <3 \"x\" 'y' a b"},
        {"&amp;lt;", "&lt;"},
        // A name the service escaped reads as the name itself.
        {"<p>&lt;b&gt;x&lt;/b&gt;&amp;&quot;&#39;</p><p><b>7:00 AM</b></p>", "<b>x</b>&\"' 7:00 AM"},
        {"&#65;&#x42;&#x1F600;", "AB\xF0\x9F\x98\x80"},
        {"&unknown; &amp &#0; &#xD800; &#x110000; &#; &#x;", "&unknown; &amp &#0; &#xD800; &#x110000; &#; &#x;"},
        // White space collapses; text without tags stays; a lone '<' is text.
        {"  many \r\n\t spaces  ", "many spaces"},
        {"a < b", "a < b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(handset::ToUtf8(handset::PlainTextFromHtml(handset::FromUtf8(c.html))), c.text);
    }
}

}  // namespace
