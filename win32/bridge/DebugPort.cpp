// The debug port: what NKDbgPrintfW writes, gathered per thread until "\r\n"
// ends a line, then printed as one UTF-8 line. The service writes a trace line
// in three calls, so each thread keeps its own unfinished line and a thread
// never cuts into another's. Not OutputDebugStringW: Wine passes that through
// the ANSI code page.
#include <cstdarg>
#include <string>

#include "PhoneOutput.h"
#include "Win32Imports.h"
#include "text/Utf.h"

namespace {

// Characters one call can write, its terminating NUL included (as on the handset).
constexpr size_t kCallChars = 2048;

thread_local std::u16string t_pending;

void TakeText(std::u16string_view text) {
    t_pending.append(text);
    size_t end;
    while ((end = t_pending.find(u"\r\n")) != std::u16string::npos) {
        bridge::PrintLine(handset::ToUtf8(std::u16string_view(t_pending).substr(0, end)));
        t_pending.erase(0, end + 2);
    }
}

}  // namespace

void NKDbgPrintfW(LPCWSTR lpszFmt, ...) {
    if (lpszFmt == nullptr) return;
    WCHAR text[kCallChars];
    va_list args;
    va_start(args, lpszFmt);
    const HRESULT hr = StringCchVPrintfW(text, kCallChars, lpszFmt, args);
    va_end(args);
    if (FAILED(hr) && hr != STRSAFE_E_INSUFFICIENT_BUFFER) return;
    TakeText(text);
}
