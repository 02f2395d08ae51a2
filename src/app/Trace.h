// The service's trace on the debug port. Every line is three writes: the
// prefix "%s[C/L] " filled with the tag "[QV]" (C the channel, L the level),
// the message with its arguments, and "\r\n".
//
// Channel A: scheduler, catalogue, notifier and sound; channel E: the
// device-event watchers. Levels: I information, D detail, E error.
#pragma once

#include "app/platform/Platform.h"

enum class TraceLevel { AI, AD, AE, EI, ED, EE };

inline LPCWSTR TracePrefix(TraceLevel level) {
    switch (level) {
    case TraceLevel::AI: return u"%s[A/I] ";
    case TraceLevel::AD: return u"%s[A/D] ";
    case TraceLevel::AE: return u"%s[A/E] ";
    case TraceLevel::EI: return u"%s[E/I] ";
    case TraceLevel::ED: return u"%s[E/D] ";
    case TraceLevel::EE: return u"%s[E/E] ";
    }
    return u"%s[A/I] ";
}

template <class... Args>
void Trace(TraceLevel level, LPCWSTR format, Args... args) {
    NKDbgPrintfW(TracePrefix(level), u"[QV]");
    NKDbgPrintfW(format, args...);
    NKDbgPrintfW(u"\r\n");
}

// A handle as the trace prints it with "%x".
inline DWORD TraceHandle(const void* handle) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(handle)); }
