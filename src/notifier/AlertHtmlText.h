// Text that goes into an alert bubble's HTML: a setting's name is the user's
// text, never markup, so both the alarm and the memorial-day bubble pass it
// through EscapeHtmlText before it joins their markup. The bubbles' buffers
// are sized with ALERT_HTML_ESCAPE_GROWTH for the longest name escaped.
#pragma once

#include <string>
#include <string_view>

// The most characters one character of text becomes when escaped ("&quot;").
constexpr size_t ALERT_HTML_ESCAPE_GROWTH = 6;

// text with & < > " ' written as &amp; &lt; &gt; &quot; &#39;; every other
// character as it is.
std::u16string EscapeHtmlText(std::u16string_view text);
