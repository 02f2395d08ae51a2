// Kernel calls whose phone meaning differs from the desktop's: events modified
// by one call, threads with a 32-bit stack size, program starts with the
// phone's command line, and stream devices the desktop does not have.
#include "ProgramStart.h"

BOOL WINAPI EventModify(HANDLE hEvent, DWORD func) {
    switch (func) {
    case EVENT_SET: return Win32_SetEvent(hEvent);
    case EVENT_RESET: return Win32_ResetEvent(hEvent);
    case EVENT_PULSE: return Win32_PulseEvent(hEvent);
    }
    Win32_SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, DWORD dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                           LPDWORD lpThreadId) {
    return Win32_CreateThread(lpThreadAttributes, dwStackSize, lpStartAddress, lpParameter, dwCreationFlags,
                              lpThreadId);
}

BOOL WINAPI CreateProcessW(LPCWSTR pszImageName, LPWSTR pszCmdLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                           BOOL, DWORD, LPVOID, LPWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION pProcInfo) {
    if (pszImageName == nullptr) {
        Win32_SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return bridge::StartProgram(pszImageName, pszCmdLine, pProcInfo);
}

// The desktop has none of the phone's stream devices ("FMR1:", ...): they are
// not found. Any other name is a file of the desktop.
HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
    if (lpFileName != nullptr) {
        const size_t length = WideLength(lpFileName);
        if (length == 5 && lpFileName[4] == u':') {
            Win32_SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    return Win32_CreateFileW(lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                             dwFlagsAndAttributes, hTemplateFile);
}
