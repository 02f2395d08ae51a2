// Conversion between the phone's UTF-16 text and the UTF-8 of scripts and the
// terminal, used wherever the handset reads a command or prints what the
// service wrote. Both directions accept any input: what cannot be decoded
// (an unpaired surrogate, an ill-formed UTF-8 sequence) becomes U+FFFD, one
// replacement for each maximal piece that cannot be read.
#pragma once

#include <string>
#include <string_view>

namespace handset {

std::string ToUtf8(std::u16string_view text);
// The same, appended to out, so a caller can reuse one buffer.
void AppendUtf8(std::string* out, std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace handset
