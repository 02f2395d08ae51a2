#include "debug/DebugPort.h"

#include <cstdarg>

#include "app/platform/Platform.h"
#include "text/Utf.h"

namespace handset {

namespace {

// What the ASCII loop copies as one byte each: ASCII from U+000B on, so that
// NUL and the line feed stop it (and '%' in a format). Anything else goes
// one unit at a time.
template <bool kFormat>
bool IsCopiedWhole(char16_t unit) {
    return static_cast<char16_t>(unit - 0x0B) < 0x80 - 0x0B && (!kFormat || unit != u'%');
}

}  // namespace

char* DebugPort::_Reserve(size_t units) {
    if (m_pending.size() < m_length + units + 4) m_pending.resize(m_length + units + 4 + 256);
    return m_pending.data() + m_length;
}

void DebugPort::_PutUnit(char16_t unit) {
    char32_t point = unit;
    if (m_high != 0) {
        const char16_t high = m_high;
        m_high = 0;
        if (IsLowSurrogate(unit)) {
            point = JoinSurrogates(high, unit);
        } else {
            _PutUnit(0xFFFD);  // the high half alone cannot be read
        }
    } else if (IsHighSurrogate(unit)) {
        m_high = unit;
        return;
    } else if (IsLowSurrogate(unit)) {
        point = 0xFFFD;
    } else if (unit == u'\n' && m_length > 0 && m_pending[m_length - 1] == '\r') {
        // "\r\n" ends the line.
        m_line.assign(m_pending.data(), m_length - 1);
        m_length = 0;
        m_emitLine(m_line);
        return;
    }
    char* const p = PutUtf8(_Reserve(1), point);
    m_length = static_cast<size_t>(p - m_pending.data());
}

template <DebugPort::Reading kReading>
const char16_t* DebugPort::_Put(const char16_t* text, size_t* budget) {
    size_t left = *budget;
    for (;;) {
        // Plain ASCII straight into the buffer, the rest a unit at a time.
        char* const begin = _Reserve(left);
        char* p = begin;
        if (m_high == 0)
            while (left != 0 && IsCopiedWhole<kReading == Reading::Format>(*text)) {
                *p++ = static_cast<char>(*text++);
                --left;
            }
        m_length += static_cast<size_t>(p - begin);
        if (left == 0) break;
        const char16_t unit = *text;
        if (kReading != Reading::Counted && unit == 0) break;
        if (kReading == Reading::Format && unit == u'%') break;
        _PutUnit(unit);
        ++text;
        --left;
    }
    *budget = left;
    return text;
}

void DebugPort::Write(std::u16string_view text) {
    size_t left = text.size();
    _Put<Reading::Counted>(text.data(), &left);
}

void DebugPort::Print(const char16_t* format, va_list args) {
    if (format == nullptr) return;  // the printf refuses it and writes nothing
    size_t budget = kCallChars - 1;
    const char16_t* at = format;
    for (;;) {
        at = _Put<Reading::Format>(at, &budget);
        // Once the call's room is used up, the rest of the format is not looked at.
        if (budget == 0 || *at == 0) return;
        if (at[1] == u's') {
            const char16_t* text = va_arg(args, const char16_t*);
            _Put<Reading::Terminated>(text != nullptr ? text : u"(null)", &budget);
            at += 2;
        } else if (at[1] == u'%') {
            _PutUnit(u'%');
            --budget;
            at += 2;
        } else {
            // Any other conversion: the seam's printf fills in the rest.
            char16_t rest[kCallChars];
            StringCchVPrintfW(rest, budget + 1, at, args);
            _Put<Reading::Terminated>(rest, &budget);
            return;
        }
    }
}

void DebugPort::Flush() {
    if (m_high != 0) {
        m_high = 0;
        _PutUnit(0xFFFD);
    }
    if (m_length == 0) return;
    m_line.assign(m_pending.data(), m_length);
    m_length = 0;
    m_emitLine(m_line);
}

}  // namespace handset
