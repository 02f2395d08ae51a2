/*
 * Composes the child's command line, starts it with this process's standard handles, and on the
 * child's side steps over the program's name again. StartPhoneProgram is a layer over StartProgram
 * that passes on the process handle alone. A handle given to the caller is the caller's to close;
 * those nobody asked for are closed here.
 */
#include "ProgramStart.h"

#include "PhonePrograms.h"

#include <vector>

namespace bridge {

std::u16string DesktopCommandLine(const std::u16string& program, const std::u16string& arguments) {
    std::u16string line = u"\"" + program + u"\"";
    if (!arguments.empty()) line += u" " + arguments;
    return line;
}

// Returns a pointer into the given buffer, not a copy. For "C:\My App\a.exe" in quotes followed by
// two spaces and x, one space is skipped and the result is a space and x; with no arguments it
// points at the terminator.
LPWSTR PhoneArguments(LPWSTR desktopCommandLine) {
    if (desktopCommandLine == nullptr) return nullptr;
    WCHAR* p = desktopCommandLine;
    // The program's name as the C runtime reads it: quoted, or up to white space.
    if (*p == u'"') {
        ++p;
        while (*p != 0 && *p != u'"') ++p;
        if (*p == u'"') ++p;
    } else {
        while (*p != 0 && *p != u' ' && *p != u'\t') ++p;
    }
    if (*p == u' ' || *p == u'\t') ++p;  // one separator; the rest is the program's, as written
    return p;
}

BOOL StartProgram(LPCWSTR program, LPCWSTR arguments, LPPROCESS_INFORMATION pProcInfo) {
    std::u16string line = DesktopCommandLine(program, arguments != nullptr ? arguments : u"");
    // CreateProcessW may write into its command line, so it gets a writable, terminated copy.
    std::vector<WCHAR> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = QV_STARTF_USESTDHANDLES;
    si.hStdInput = Win32_GetStdHandle(QV_STD_INPUT_HANDLE);
    si.hStdOutput = Win32_GetStdHandle(QV_STD_OUTPUT_HANDLE);
    si.hStdError = Win32_GetStdHandle(QV_STD_ERROR_HANDLE);
    // Passing TRUE for inheritance below is not enough: each handle must itself be marked
    // inheritable.
    for (HANDLE h : {si.hStdInput, si.hStdOutput, si.hStdError})
        if (h != nullptr && h != INVALID_HANDLE_VALUE)
            Win32_SetHandleInformation(h, QV_HANDLE_FLAG_INHERIT, QV_HANDLE_FLAG_INHERIT);
    PROCESS_INFORMATION pi{};
    const BOOL started =
        Win32_CreateProcessW(program, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    if (pProcInfo != nullptr) {
        *pProcInfo = pi;
    } else if (started) {
        Win32_CloseHandle(pi.hProcess);
        Win32_CloseHandle(pi.hThread);
    }
    return started;
}

}  // namespace bridge

namespace bridge {

bool StartPhoneProgram(const std::u16string& program, const std::u16string& arguments, void** process) {
    PROCESS_INFORMATION pi{};
    if (!StartProgram(program.c_str(), arguments.c_str(), &pi)) return false;
    Win32_CloseHandle(pi.hThread);
    if (process != nullptr) {
        *process = pi.hProcess;
    } else {
        Win32_CloseHandle(pi.hProcess);
    }
    return true;
}

}  // namespace bridge
