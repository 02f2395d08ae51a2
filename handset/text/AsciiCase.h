// Case folding of the ASCII letters only, as the phone compares program and
// module names: "Coredll.DLL" and "coredll.dll" name the same module.
#pragma once

#include <string>
#include <string_view>

namespace handset {

inline std::u16string FoldAsciiCase(std::u16string_view text) {
    std::u16string folded(text);
    for (auto& c : folded)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return folded;
}

}  // namespace handset
