// Case folding of the ASCII letters only, as the phone compares program,
// module, window, registry and device names: "Coredll.DLL" and "coredll.dll"
// name the same module. Other characters are left as they are. Used by the
// handset's name lookups and by qvsim's command-name matching.
#pragma once

#include <string>
#include <string_view>

namespace handset {

template <typename Char>
constexpr Char FoldAsciiChar(Char c) {
    return (c >= Char('A') && c <= Char('Z')) ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

namespace detail {

template <typename Char>
std::basic_string<Char> FoldAsciiText(std::basic_string_view<Char> text) {
    std::basic_string<Char> folded(text);
    for (auto& c : folded) c = FoldAsciiChar(c);
    return folded;
}

template <typename Char>
bool EqualsAsciiText(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAsciiChar(a[i]) != FoldAsciiChar(b[i])) return false;
    return true;
}

}  // namespace detail

inline std::u16string FoldAsciiCase(std::u16string_view text) { return detail::FoldAsciiText(text); }
inline std::string FoldAsciiCase(std::string_view text) { return detail::FoldAsciiText(text); }

inline bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b) { return detail::EqualsAsciiText(a, b); }
inline bool EqualsAsciiNoCase(std::string_view a, std::string_view b) { return detail::EqualsAsciiText(a, b); }

inline bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace handset
