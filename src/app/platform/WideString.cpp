// The UTF-16 string helpers of the seam. Each accepts a null pointer as an
// empty text, so a missing argument gives a plain result instead of a crash.
#include "app/platform/WideString.h"

namespace {

bool IsSpace(WCHAR ch) {
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\v' || ch == u'\f' || ch == u'\r';
}

}  // namespace

LONG _wtol(LPCWSTR psz) {
    if (psz == nullptr) return 0;
    while (IsSpace(*psz)) ++psz;

    bool bNegative = false;
    if (*psz == u'+' || *psz == u'-') {
        bNegative = *psz == u'-';
        ++psz;
    }

    // Unsigned arithmetic: a number too long for 32 bits wraps instead of
    // overflowing a signed value.
    uint32_t uValue = 0;
    for (; *psz >= u'0' && *psz <= u'9'; ++psz)
        uValue = uValue * 10u + static_cast<uint32_t>(*psz - u'0');
    if (bNegative) uValue = 0u - uValue;
    return static_cast<LONG>(uValue);
}

size_t WideLength(LPCWSTR psz) {
    if (psz == nullptr) return 0;
    size_t cch = 0;
    while (psz[cch] != u'\0') ++cch;
    return cch;
}

int WideCompare(LPCWSTR a, LPCWSTR b) {
    if (a == nullptr) a = u"";
    if (b == nullptr) b = u"";
    while (*a != u'\0' && *a == *b) {
        ++a;
        ++b;
    }
    // char16_t is unsigned, so this orders by code unit.
    return static_cast<int>(*a) - static_cast<int>(*b);
}
