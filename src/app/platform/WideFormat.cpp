// The bounded UTF-16 printf: one pass over the format, writing straight into
// the caller's buffer. Nothing is allocated; once the buffer is full the rest
// of the format is not looked at, since the result can no longer change.
#include "app/platform/WideFormat.h"

#include <cstdint>

namespace {

// The caller's buffer seen as a bounded sink: it takes characters until one
// place is left for the terminating NUL and remembers whether any were lost.
class CBoundedOutput {
public:
    CBoundedOutput(LPWSTR pszDest, size_t cchDest)
        : m_pszDest(pszDest), m_cchCapacity(cchDest - 1) {}

    bool IsFull() const { return m_bTruncated; }

    void Put(WCHAR ch) {
        if (m_cchLength < m_cchCapacity)
            m_pszDest[m_cchLength++] = ch;
        else
            m_bTruncated = true;
    }

    void Fill(WCHAR ch, size_t cch) {
        const size_t cchRoom = m_cchCapacity - m_cchLength;
        if (cch > cchRoom) {
            cch = cchRoom;
            m_bTruncated = true;
        }
        for (size_t i = 0; i < cch; ++i)
            m_pszDest[m_cchLength++] = ch;
    }

    void Append(const WCHAR* pch, size_t cch) {
        const size_t cchRoom = m_cchCapacity - m_cchLength;
        if (cch > cchRoom) {
            cch = cchRoom;
            m_bTruncated = true;
        }
        for (size_t i = 0; i < cch; ++i)
            m_pszDest[m_cchLength++] = pch[i];
    }

    HRESULT Finish() {
        m_pszDest[m_cchLength] = u'\0';
        return m_bTruncated ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
    }

private:
    LPWSTR m_pszDest;
    size_t m_cchCapacity;
    size_t m_cchLength = 0;
    bool m_bTruncated = false;
};

// What one conversion asks for, between its '%' and its conversion letter.
struct FormatSpec {
    bool bLeftAlign = false;
    bool bZeroPad = false;
    size_t cchWidth = 0;
    bool bHasPrecision = false;
    size_t cchPrecision = 0;
    bool b64Bit = false;  // "ll"; a single 'l' is 32 bits, as on the phone
};

// Widths and precisions larger than any buffer are cut here, so reading a
// long run of digits cannot overflow.
constexpr size_t kMaxFieldWidth = 0x7FFFFFFF;

bool IsDigit(WCHAR ch) { return ch >= u'0' && ch <= u'9'; }

size_t ReadCount(LPCWSTR& pch) {
    size_t n = 0;
    while (IsDigit(*pch)) {
        const size_t uDigit = static_cast<size_t>(*pch - u'0');
        n = n > (kMaxFieldWidth - uDigit) / 10 ? kMaxFieldWidth : n * 10 + uDigit;
        ++pch;
    }
    return n;
}

size_t Magnitude(int n) {
    return n < 0 ? static_cast<size_t>(-static_cast<long long>(n)) : static_cast<size_t>(n);
}

// A field is: padding, a sign, leading zeros, the body, padding. Zero padding
// goes between the sign and the body, so "%05d" of -42 reads "-0042".
void EmitField(CBoundedOutput& out, const FormatSpec& spec, WCHAR chSign, size_t cchZeros,
               const WCHAR* pchBody, size_t cchBody) {
    size_t cchUsed = (chSign ? 1 : 0) + cchZeros + cchBody;
    size_t cchPad = spec.cchWidth > cchUsed ? spec.cchWidth - cchUsed : 0;
    if (spec.bZeroPad && !spec.bLeftAlign) {
        cchZeros += cchPad;
        cchPad = 0;
    }
    if (!spec.bLeftAlign) out.Fill(u' ', cchPad);
    if (chSign) out.Put(chSign);
    out.Fill(u'0', cchZeros);
    out.Append(pchBody, cchBody);
    if (spec.bLeftAlign) out.Fill(u' ', cchPad);
}

void EmitNumber(CBoundedOutput& out, FormatSpec spec, bool bNegative, uint64_t uValue,
                unsigned uBase, bool bUpper, size_t cchMinDigits) {
    static const char kLower[] = "0123456789abcdef";
    static const char kUpper[] = "0123456789ABCDEF";
    const char* pszDigits = bUpper ? kUpper : kLower;

    WCHAR szDigits[20];  // 64 bits take at most 20 decimal digits
    WCHAR* pchEnd = szDigits + sizeof(szDigits) / sizeof(szDigits[0]);
    WCHAR* pch = pchEnd;
    while (uValue != 0) {
        *--pch = static_cast<WCHAR>(pszDigits[uValue % uBase]);
        uValue /= uBase;
    }
    size_t cchDigits = static_cast<size_t>(pchEnd - pch);

    if (spec.bHasPrecision) {
        // An explicit precision sets the digit count and turns off '0'.
        cchMinDigits = spec.cchPrecision;
        spec.bZeroPad = false;
    }
    const size_t cchZeros = cchMinDigits > cchDigits ? cchMinDigits - cchDigits : 0;
    EmitField(out, spec, bNegative ? u'-' : 0, cchZeros, pch, cchDigits);
}

size_t BoundedLength(LPCWSTR psz, size_t cchMax) {
    size_t cch = 0;
    while (cch < cchMax && psz[cch] != u'\0') ++cch;
    return cch;
}

// True when letter, after the size prefix read, ends a conversion we know.
bool IsKnownConversion(WCHAR letter, bool bSizePrefix, bool b64Bit) {
    switch (letter) {
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'%':
        return true;
    case u'p':
        return !bSizePrefix;
    case u's':
    case u'c':
        return !b64Bit;
    default:
        return false;
    }
}

// Reads one conversion starting just after its '%'. Returns false, leaving
// pchFormat where it was and taking no argument, when the text is not a
// conversion we know; the caller then copies it as written.
bool FormatOne(CBoundedOutput& out, LPCWSTR& pchFormat, va_list* pArgs) {
    LPCWSTR pch = pchFormat;
    FormatSpec spec;

    for (;; ++pch) {
        if (*pch == u'-')
            spec.bLeftAlign = true;
        else if (*pch == u'0')
            spec.bZeroPad = true;
        else
            break;
    }

    // A '*' is only taken from the arguments once the whole conversion is
    // known to be one: text copied as written must not use up an argument.
    const bool bWidthFromArgs = *pch == u'*';
    if (bWidthFromArgs)
        ++pch;
    else
        spec.cchWidth = ReadCount(pch);

    bool bPrecisionFromArgs = false;
    if (*pch == u'.') {
        ++pch;
        spec.bHasPrecision = true;
        bPrecisionFromArgs = *pch == u'*';
        if (bPrecisionFromArgs)
            ++pch;
        else
            spec.cchPrecision = ReadCount(pch);
    }

    bool bSizePrefix = false;
    if (pch[0] == u'l' && pch[1] == u'l') {
        spec.b64Bit = true;
        bSizePrefix = true;
        pch += 2;
    } else if (pch[0] == u'l') {
        bSizePrefix = true;
        ++pch;
    }

    if (!IsKnownConversion(*pch, bSizePrefix, spec.b64Bit)) return false;

    if (bWidthFromArgs) {
        const int nWidth = va_arg(*pArgs, int);
        if (nWidth < 0) spec.bLeftAlign = true;
        spec.cchWidth = Magnitude(nWidth);
        if (spec.cchWidth > kMaxFieldWidth) spec.cchWidth = kMaxFieldWidth;
    }
    if (bPrecisionFromArgs) {
        const int nPrecision = va_arg(*pArgs, int);
        // A negative precision from the arguments counts as none given.
        spec.bHasPrecision = nPrecision >= 0;
        spec.cchPrecision = spec.bHasPrecision ? Magnitude(nPrecision) : 0;
    }

    switch (*pch) {
    case u'd':
    case u'i': {
        const int64_t nValue = spec.b64Bit ? static_cast<int64_t>(va_arg(*pArgs, long long))
                                           : static_cast<int64_t>(va_arg(*pArgs, int));
        // Negating in unsigned arithmetic keeps the smallest value defined.
        const uint64_t uMagnitude =
            nValue < 0 ? 0 - static_cast<uint64_t>(nValue) : static_cast<uint64_t>(nValue);
        EmitNumber(out, spec, nValue < 0, uMagnitude, 10, false, 1);
        break;
    }
    case u'u':
    case u'x':
    case u'X': {
        const uint64_t uValue = spec.b64Bit
                                    ? static_cast<uint64_t>(va_arg(*pArgs, unsigned long long))
                                    : static_cast<uint64_t>(va_arg(*pArgs, unsigned int));
        const unsigned uBase = *pch == u'u' ? 10 : 16;
        EmitNumber(out, spec, false, uValue, uBase, *pch == u'X', 1);
        break;
    }
    case u'p': {
        const void* pv = va_arg(*pArgs, void*);
        EmitNumber(out, spec, false, reinterpret_cast<uintptr_t>(pv), 16, true, 8);
        break;
    }
    case u's': {
        LPCWSTR psz = va_arg(*pArgs, LPCWSTR);
        if (psz == nullptr) psz = u"(null)";
        // With a precision the text need not be terminated within it.
        const size_t cch = BoundedLength(psz, spec.bHasPrecision ? spec.cchPrecision : SIZE_MAX);
        spec.bZeroPad = false;
        EmitField(out, spec, 0, 0, psz, cch);
        break;
    }
    case u'c': {
        const WCHAR ch = static_cast<WCHAR>(va_arg(*pArgs, int));
        spec.bZeroPad = false;
        EmitField(out, spec, 0, 0, &ch, 1);
        break;
    }
    default:  // '%'
        out.Put(u'%');
        break;
    }

    pchFormat = pch + 1;
    return true;
}

}  // namespace

HRESULT StringCchVPrintfW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszFormat, va_list argList) {
    if (pszDest == nullptr || cchDest == 0) return STRSAFE_E_INVALID_PARAMETER;
    if (pszFormat == nullptr) {
        pszDest[0] = u'\0';
        return STRSAFE_E_INVALID_PARAMETER;
    }

    CBoundedOutput out(pszDest, cchDest);
    va_list args;
    va_copy(args, argList);

    LPCWSTR pch = pszFormat;
    while (*pch != u'\0' && !out.IsFull()) {
        if (*pch != u'%') {
            LPCWSTR pchRun = pch;
            while (*pch != u'\0' && *pch != u'%') ++pch;
            out.Append(pchRun, static_cast<size_t>(pch - pchRun));
            continue;
        }
        ++pch;
        if (!FormatOne(out, pch, &args)) {
            // Not a conversion: the '%' stands for itself and the text after
            // it is copied like any other.
            out.Put(u'%');
        }
    }

    va_end(args);
    return out.Finish();
}

HRESULT StringCchPrintfW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    const HRESULT hr = StringCchVPrintfW(pszDest, cchDest, pszFormat, args);
    va_end(args);
    return hr;
}
