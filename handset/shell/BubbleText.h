// The plain text of a bubble's HTML, as the handset reports what the shell
// shows (the `bubble` event and qvsim's `bubbles`): tags removed, a line
// break or a block tag (<br>, <p>, </p>, <div>, <li>, ...) as a space, the
// entities &amp; &lt; &gt; &quot; &apos; &nbsp; and &#N; / &#xH; decoded,
// white space collapsed to single spaces and trimmed. A '<' without a
// closing '>' and an unknown entity stay as written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace handset {

std::u16string PlainTextFromHtml(std::u16string_view html);

// The shell reads no more of a caller's text than it can show: a bubble's
// title, its HTML and a soft key's label are cut at these lengths.
constexpr size_t kMaxBubbleTitleLength = 256;
constexpr size_t kMaxBubbleHtmlLength = 4096;
constexpr size_t kMaxSoftKeyLabelLength = 64;

// The text up to its NUL, at most maxLength characters; empty for a null text.
std::u16string BoundedText(const char16_t* text, size_t maxLength);

}  // namespace handset
