// How a conformance program speaks: one "name: value" line per observation on
// the debug port, written in a single call so that a line never splits, on the
// handset or on a desktop Win32. The programs print relations and orders, never
// handles, ticks or dates, so both sides can be compared line by line.
#pragma once

#include <string>

#include "app/platform/Platform.h"

namespace conformance {

inline void Say(LPCWSTR name, LPCWSTR value) { NKDbgPrintfW(u"%s: %s\r\n", name, value); }
inline void Say(LPCWSTR name, const std::u16string& value) { Say(name, value.c_str()); }
inline void SayNumber(LPCWSTR name, LONG value) { NKDbgPrintfW(u"%s: %ld\r\n", name, value); }
inline void SayHex(LPCWSTR name, DWORD value) { NKDbgPrintfW(u"%s: 0x%08lx\r\n", name, value); }
inline void SayYes(LPCWSTR name, bool value) { Say(name, value ? u"yes" : u"no"); }
// A call's result and, when it failed, the error it left: "ok" or "failed 1400".
inline void SayResult(LPCWSTR name, bool succeeded) {
    if (succeeded)
        Say(name, u"ok");
    else
        NKDbgPrintfW(u"%s: failed %lu\r\n", name, GetLastError());
}
// A registry call's own code: "ok" or "error 5".
inline void SayCode(LPCWSTR name, LONG code) {
    if (code == ERROR_SUCCESS)
        Say(name, u"ok");
    else
        NKDbgPrintfW(u"%s: error %ld\r\n", name, code);
}

// Whether at least dwAskedMs have passed since dwStart (a GetTickCount
// reading). Clock ticks may step by up to 16 ms, so a wait that lasted as
// long as asked may look that much shorter.
inline void SayWaited(LPCWSTR name, DWORD dwStart, DWORD dwAskedMs) {
    const DWORD kTickSlackMs = 16;
    SayYes(name, GetTickCount() - dwStart + kTickSlackMs >= dwAskedMs);
}

// Words gathered in the order things happened, printed as one value.
class COrder {
public:
    void Add(LPCWSTR word) {
        if (!m_strWords.empty()) m_strWords += u' ';
        m_strWords += word;
    }
    void AddNumber(LPCWSTR prefix, DWORD value) {
        WCHAR szWord[64];
        StringCchPrintfW(szWord, 64, u"%s%lu", prefix, value);
        Add(szWord);
    }
    void Say(LPCWSTR name) {
        conformance::Say(name, m_strWords.empty() ? u"(none)" : m_strWords.c_str());
        m_strWords.clear();
    }

private:
    std::u16string m_strWords;
};

}  // namespace conformance
