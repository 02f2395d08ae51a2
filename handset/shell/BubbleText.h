// The plain text of a bubble's HTML, as the handset reports what the shell
// shows (the `bubble` event and qvsim's `bubbles`): tags removed, a line
// break or a block tag (<br>, <p>, </p>, <div>, <li>, ...) as a space, the
// entities &amp; &lt; &gt; &quot; &apos; &nbsp; and &#N; / &#xH; decoded,
// white space collapsed to single spaces and trimmed. A '<' without a
// closing '>' and an unknown entity stay as written.
#pragma once

#include <string>
#include <string_view>

namespace handset {

std::u16string PlainTextFromHtml(std::u16string_view html);

}  // namespace handset
