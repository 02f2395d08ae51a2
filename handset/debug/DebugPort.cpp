#include "DebugPort.h"

#include <cstdarg>

#include "../../src/app/platform/Platform.h"
#include "../Handset.h"
#include "../text/Utf.h"

namespace handset {

void DebugPort::_Emit(std::u16string_view line) {
    m_line.clear();
    AppendUtf8(&m_line, line);
    m_emitLine(m_line);
}

namespace {

// Where the next "\r\n" at or after from begins, or npos.
size_t FindLineBreak(std::u16string_view text, size_t from) {
    for (size_t i = from; i + 1 < text.size(); ++i)
        if (text[i] == u'\r' && text[i + 1] == u'\n') return i;
    return std::u16string_view::npos;
}

}  // namespace

void DebugPort::Write(std::u16string_view text) {
    if (m_pending.empty()) {
        // Whole lines go out straight from the caller's text.
        size_t start = 0;
        for (size_t end; (end = FindLineBreak(text, start)) != std::u16string_view::npos; start = end + 2)
            _Emit(text.substr(start, end - start));
        m_pending.assign(text.substr(start));
        return;
    }
    // Only the new text can complete a line break; a "\r" may end the old.
    size_t scanFrom = m_pending.size() - 1;
    m_pending.append(text);
    size_t start = 0;
    for (size_t end; (end = FindLineBreak(m_pending, scanFrom)) != std::u16string::npos; start = scanFrom = end + 2)
        _Emit(std::u16string_view(m_pending).substr(start, end - start));
    m_pending.erase(0, start);
}

void DebugPort::Flush() {
    if (m_pending.empty()) return;
    _Emit(m_pending);
    m_pending.clear();
}

}  // namespace handset

void NKDbgPrintfW(LPCWSTR lpszFmt, ...) {
    constexpr size_t kBufferChars = 2048;
    handset::DebugPort& port = handset::Current().debugPort();
    if (lpszFmt != nullptr) {
        // Text without a conversion is written as it stands, cut as the buffer would cut it.
        size_t length = 0;
        while (length < kBufferChars - 1 && lpszFmt[length] != 0 && lpszFmt[length] != u'%') ++length;
        if (lpszFmt[length] != u'%') {
            port.Write(std::u16string_view(lpszFmt, length));
            return;
        }
    }
    WCHAR buffer[kBufferChars];
    va_list args;
    va_start(args, lpszFmt);
    StringCchVPrintfW(buffer, kBufferChars, lpszFmt, args);
    va_end(args);
    port.Write(buffer);
}
