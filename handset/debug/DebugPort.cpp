#include "DebugPort.h"

#include <cstdarg>

#include "../../src/app/platform/Platform.h"
#include "../Handset.h"
#include "../text/Utf.h"

namespace handset {

void DebugPort::Write(std::u16string_view text) {
    m_pending.append(text);
    size_t start = 0;
    for (size_t end; (end = m_pending.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
        m_emitLine(ToUtf8(std::u16string_view(m_pending).substr(start, end - start)));
    m_pending.erase(0, start);
}

void DebugPort::Flush() {
    if (m_pending.empty()) return;
    m_emitLine(ToUtf8(m_pending));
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
