// Fuzz target "wideformat": the bounded UTF-16 printf with a random format,
// random arguments of the kinds the format asks for and a random buffer size.
// The buffer is exactly as large as said (a sanitizer catches any character
// written past it), and the result must equal what ReferenceFormat, a
// separate reading of the documented conversions, says: the text cut to the
// buffer, always terminated, and the insufficient-buffer code exactly when
// something was cut.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "app/platform/WideFormat.h"

namespace {

using qvfuzz::FuzzInput;

// At most this many arguments a format; a format that asks for more is not
// played, since a printf cannot know how many it was given.
constexpr size_t kMaxArgs = 5;

enum class ArgKind { Int, LongLong, Pointer, Text };

struct Arg {
    ArgKind kind = ArgKind::Int;
    int64_t number = 0;        // Int uses the low 32 bits
    bool nullText = false;
    std::u16string text;
};

// Output that keeps at most limit characters and remembers whether more came.
class LimitedText {
public:
    explicit LimitedText(size_t limit) : m_limit(limit) {}
    void Add(char16_t ch, size_t count = 1) {
        for (; count > 0; --count) {
            if (m_text.size() == m_limit) {
                m_cut = true;
                return;
            }
            m_text.push_back(ch);
        }
    }
    void Add(const std::u16string& text) {
        for (char16_t ch : text) Add(ch);
    }
    const std::u16string& text() const { return m_text; }
    bool cut() const { return m_cut; }

private:
    size_t m_limit;
    std::u16string m_text;
    bool m_cut = false;
};

// One conversion as the format writes it.
struct Conversion {
    bool left = false, zero = false;
    bool widthFromArg = false, precisionFromArg = false, hasPrecision = false;
    uint64_t width = 0, precision = 0;
    int sizeLetters = 0;  // 0, 1 ("l") or 2 ("ll")
    char16_t letter = 0;
    size_t end = 0;       // index just past the conversion letter
};

uint64_t ReadDigits(const std::u16string& f, size_t& i) {
    uint64_t n = 0;
    while (i < f.size() && f[i] >= u'0' && f[i] <= u'9') {
        n = n * 10 + (f[i] - u'0');
        if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
        ++i;
    }
    return n;
}

// Reads the conversion after the '%' at f[start - 1]; false when the text is
// not one of the documented conversions.
bool ReadConversion(const std::u16string& f, size_t start, Conversion* c) {
    size_t i = start;
    while (i < f.size() && (f[i] == u'-' || f[i] == u'0')) (f[i++] == u'-' ? c->left : c->zero) = true;
    if (i < f.size() && f[i] == u'*') {
        c->widthFromArg = true;
        ++i;
    } else {
        c->width = ReadDigits(f, i);
    }
    if (i < f.size() && f[i] == u'.') {
        ++i;
        c->hasPrecision = true;
        if (i < f.size() && f[i] == u'*') {
            c->precisionFromArg = true;
            ++i;
        } else {
            c->precision = ReadDigits(f, i);
        }
    }
    while (c->sizeLetters < 2 && i < f.size() && f[i] == u'l') {
        ++c->sizeLetters;
        ++i;
    }
    if (i >= f.size()) return false;
    c->letter = f[i];
    c->end = i + 1;
    switch (c->letter) {
    case u'd': case u'i': case u'u': case u'x': case u'X': case u'%':
        return true;
    case u'p':
        return c->sizeLetters == 0;
    case u's': case u'c':
        return c->sizeLetters < 2;
    default:
        return false;
    }
}

// The argument kinds a format takes, in order; false when it takes more than kMaxArgs.
bool ArgumentsOf(const std::u16string& f, std::vector<ArgKind>* kinds) {
    for (size_t i = 0; i < f.size();) {
        if (f[i++] != u'%') continue;
        Conversion c;
        if (!ReadConversion(f, i, &c)) continue;
        if (c.widthFromArg) kinds->push_back(ArgKind::Int);
        if (c.precisionFromArg) kinds->push_back(ArgKind::Int);
        switch (c.letter) {
        case u'%': break;
        case u's': kinds->push_back(ArgKind::Text); break;
        case u'p': kinds->push_back(ArgKind::Pointer); break;
        default: kinds->push_back(c.sizeLetters == 2 ? ArgKind::LongLong : ArgKind::Int);
        }
        i = c.end;
    }
    return kinds->size() <= kMaxArgs;
}

std::u16string Digits(uint64_t value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string text;
    for (; value != 0; value /= base) text.insert(text.begin(), static_cast<char16_t>(digits[value % base]));
    return text;
}

// [pad][sign][zeros][body][pad], cut to the limit.
void Field(LimitedText& out, const Conversion& c, uint64_t width, bool left, bool zeroPad, const std::u16string& sign,
           uint64_t zeros, const std::u16string& body) {
    const uint64_t used = sign.size() + zeros + body.size();
    uint64_t pad = width > used ? width - used : 0;
    if (zeroPad && !left) {
        zeros += pad;
        pad = 0;
    }
    (void)c;
    if (!left) out.Add(u' ', pad);
    out.Add(sign);
    out.Add(u'0', zeros);
    out.Add(body);
    if (left) out.Add(u' ', pad);
}

LimitedText ReferenceFormat(const std::u16string& f, const std::vector<Arg>& args, size_t limit) {
    LimitedText out(limit);
    size_t next = 0;
    for (size_t i = 0; i < f.size();) {
        if (f[i] != u'%') {
            out.Add(f[i++]);
            continue;
        }
        Conversion c;
        if (!ReadConversion(f, i + 1, &c)) {
            out.Add(u'%');
            ++i;
            continue;
        }
        i = c.end;
        uint64_t width = c.width;
        bool left = c.left;
        bool hasPrecision = c.hasPrecision;
        uint64_t precision = c.precision;
        if (c.widthFromArg) {
            const int32_t w = static_cast<int32_t>(args[next++].number);
            if (w < 0) left = true;
            width = w < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(w)) : static_cast<uint64_t>(w);
            if (width > 0x7FFFFFFF) width = 0x7FFFFFFF;
        }
        if (c.precisionFromArg) {
            const int32_t p = static_cast<int32_t>(args[next++].number);
            hasPrecision = p >= 0;
            precision = p >= 0 ? static_cast<uint64_t>(p) : 0;
        }
        if (c.letter == u'%') {
            out.Add(u'%');
            continue;
        }
        const Arg& arg = args[next++];
        if (c.letter == u's') {
            std::u16string text = arg.nullText ? std::u16string(u"(null)") : arg.text;
            if (hasPrecision && precision < text.size()) text.resize(precision);
            Field(out, c, width, left, false, u"", 0, text);
            continue;
        }
        if (c.letter == u'c') {
            Field(out, c, width, left, false, u"", 0,
                  std::u16string(1, static_cast<char16_t>(static_cast<int32_t>(arg.number))));
            continue;
        }
        bool negative = false;
        uint64_t magnitude = 0;
        unsigned base = 10;
        uint64_t minDigits = 1;
        if (c.letter == u'd' || c.letter == u'i') {
            const int64_t v = c.sizeLetters == 2 ? arg.number : static_cast<int32_t>(arg.number);
            negative = v < 0;
            magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        } else {
            magnitude = c.sizeLetters == 2 || c.letter == u'p' ? static_cast<uint64_t>(arg.number)
                                                                : static_cast<uint32_t>(arg.number);
            base = c.letter == u'u' ? 10 : 16;
            if (c.letter == u'p') minDigits = 8;
        }
        const std::u16string body = Digits(magnitude, base, c.letter == u'X' || c.letter == u'p');
        if (hasPrecision) minDigits = precision;
        const uint64_t zeros = minDigits > body.size() ? minDigits - body.size() : 0;
        Field(out, c, width, left, c.zero && !hasPrecision, negative ? u"-" : u"", zeros, body);
    }
    return out;
}

// Calls the printf with args as a real argument list of their own types.
template <typename... Passed>
HRESULT CallWith(LPWSTR dest, size_t cch, LPCWSTR format, const std::vector<Arg>& args, size_t index,
                 Passed... passed) {
    if constexpr (sizeof...(Passed) >= kMaxArgs) {
        return StringCchPrintfW(dest, cch, format, passed...);
    } else {
        if (index == args.size()) return StringCchPrintfW(dest, cch, format, passed...);
        const Arg& arg = args[index];
        switch (arg.kind) {
        case ArgKind::Int:
            return CallWith(dest, cch, format, args, index + 1, passed..., static_cast<int>(arg.number));
        case ArgKind::LongLong:
            return CallWith(dest, cch, format, args, index + 1, passed..., static_cast<long long>(arg.number));
        case ArgKind::Pointer:
            return CallWith(dest, cch, format, args, index + 1, passed...,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(arg.number)));
        case ArgKind::Text:
            return CallWith(dest, cch, format, args, index + 1, passed...,
                            arg.nullText ? static_cast<LPCWSTR>(nullptr) : arg.text.c_str());
        }
        return E_FAIL;
    }
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const size_t cchDest = in.Byte() % 3 == 0 ? in.Below(8) : in.Dword() % 600;
    std::u16string format = in.Wide(120);
    format = format.substr(0, format.find(u'\0'));
    std::vector<ArgKind> kinds;
    if (!ArgumentsOf(format, &kinds)) return 0;

    std::vector<Arg> args;
    for (ArgKind kind : kinds) {
        Arg arg;
        arg.kind = kind;
        if (kind == ArgKind::Text) {
            arg.nullText = in.Below(8) == 0;
            arg.text = in.Wide(40);
            arg.text = arg.text.substr(0, arg.text.find(u'\0'));
        } else if (in.Below(4) == 0) {
            arg.number = static_cast<int64_t>(in.Qword());
        } else {
            arg.number = static_cast<int8_t>(in.Byte());  // small numbers, either sign: widths worth seeing
        }
        if (kind == ArgKind::Int) arg.number = static_cast<int32_t>(arg.number);
        args.push_back(arg);
    }

    // Exactly cchDest characters, filled with a mark to see what was written.
    std::unique_ptr<WCHAR[]> dest(new WCHAR[cchDest > 0 ? cchDest : 1]);
    const size_t cchSeen = cchDest > 0 ? cchDest : 1;
    for (size_t i = 0; i < cchSeen; ++i) dest[i] = u'\xFFFE';
    const HRESULT hr = CallWith(cchDest > 0 ? dest.get() : dest.get(), cchDest, format.c_str(), args, 0);

    if (cchDest == 0) {
        Check(hr == STRSAFE_E_INVALID_PARAMETER && dest[0] == u'\xFFFE');
        return 0;
    }
    const LimitedText expected = ReferenceFormat(format, args, cchDest - 1);
    const std::u16string& text = expected.text();
    Check(hr == (expected.cut() ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK));
    Check(std::u16string(dest.get(), text.size()) == text);
    Check(dest[text.size()] == u'\0');
    return 0;
}
