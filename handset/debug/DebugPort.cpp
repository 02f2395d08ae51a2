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

void DebugPort::Write(std::u16string_view text) {
    // Only the new text can complete a line break; a "\r" may end the old.
    size_t scanFrom = m_pending.empty() ? 0 : m_pending.size() - 1;
    m_pending.append(text);
    size_t start = 0;
    for (size_t end; (end = m_pending.find(u"\r\n", scanFrom)) != std::u16string::npos; start = scanFrom = end + 2)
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
    WCHAR buffer[2048];
    va_list args;
    va_start(args, lpszFmt);
    StringCchVPrintfW(buffer, sizeof buffer / sizeof buffer[0], lpszFmt, args);
    va_end(args);
    handset::Current().debugPort().Write(buffer);
}
