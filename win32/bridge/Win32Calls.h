// The real Win32 calls the bridge reaches, as one list read two ways. Each row
// is X(RETURN, NAME, (PARAMETERS), (ARGUMENTS)), spelled with type names both
// the seam and <windows.h> define.
//
//  - In the seam's world (Win32Imports.h) every row declares Win32_NAME, bound
//    to the real export NAME, with the seam's types; the rows of
//    QV_FORWARDED_CALLS also define the seam's NAME as a plain forward.
//  - In the Windows world (Win32Signatures.cpp) every row is checked against
//    the declaration in <windows.h>, so a row cannot drift from the real call.
//
// A call whose phone meaning differs from the desktop's is not forwarded: it
// is in QV_REAL_CALLS, and the bridge's own definition adapts it.
#pragma once

// The seam's calls that are the desktop's calls, forwarded unchanged.
#define QV_FORWARDED_CALLS(X)                                                                                   \
    X(DWORD, WaitForSingleObject, (HANDLE hHandle, DWORD dwMilliseconds), (hHandle, dwMilliseconds))            \
    X(DWORD, WaitForMultipleObjects, (DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMs),         \
      (nCount, lpHandles, bWaitAll, dwMs))                                                                      \
    X(DWORD, MsgWaitForMultipleObjectsEx,                                                                       \
      (DWORD nCount, const HANDLE* pHandles, DWORD dwMs, DWORD dwWakeMask, DWORD dwFlags),                      \
      (nCount, pHandles, dwMs, dwWakeMask, dwFlags))                                                            \
    X(void, Sleep, (DWORD dwMilliseconds), (dwMilliseconds))                                                    \
    X(BOOL, CloseHandle, (HANDLE hObject), (hObject))                                                           \
    X(BOOL, DeviceIoControl,                                                                                    \
      (HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuf, DWORD nInBufSize, LPVOID lpOutBuf,                \
       DWORD nOutBufSize, LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped),                                  \
      (hDevice, dwIoControlCode, lpInBuf, nInBufSize, lpOutBuf, nOutBufSize, lpBytesReturned, lpOverlapped))    \
    X(DWORD, GetLastError, (), ())                                                                              \
    X(void, SetLastError, (DWORD dwErrCode), (dwErrCode))                                                       \
    X(HANDLE, CreateMutexW, (LPSECURITY_ATTRIBUTES psa, BOOL bInitialOwner, LPCWSTR lpName),                    \
      (psa, bInitialOwner, lpName))                                                                             \
    X(BOOL, ReleaseMutex, (HANDLE hMutex), (hMutex))                                                            \
    X(HANDLE, CreateEventW, (LPSECURITY_ATTRIBUTES psa, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName), \
      (psa, bManualReset, bInitialState, lpName))                                                               \
    X(BOOL, TerminateThread, (HANDLE hThread, DWORD dwExitCode), (hThread, dwExitCode))                         \
    X(BOOL, GetExitCodeThread, (HANDLE hThread, LPDWORD lpExitCode), (hThread, lpExitCode))                     \
    X(DWORD, GetCurrentThreadId, (), ())                                                                        \
    X(DWORD, GetCurrentProcessId, (), ())                                                                       \
    X(BOOL, GetExitCodeProcess, (HANDLE hProcess, LPDWORD lpExitCode), (hProcess, lpExitCode))                  \
    X(DWORD, GetModuleFileNameW, (HMODULE hModule, LPWSTR lpFilename, DWORD nSize), (hModule, lpFilename, nSize)) \
    X(HMODULE, GetModuleHandleW, (LPCWSTR lpModuleName), (lpModuleName))                                        \
    X(DWORD, GetTickCount, (), ())                                                                              \
    X(WORD, RegisterClassW, (const WNDCLASSW* lpWndClass), (lpWndClass))                                        \
    X(BOOL, UnregisterClassW, (LPCWSTR lpClassName, HINSTANCE hInstance), (lpClassName, hInstance))             \
    X(BOOL, GetClassInfoW, (HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASSW* lpWndClass),                   \
      (hInstance, lpClassName, lpWndClass))                                                                     \
    X(HWND, CreateWindowExW,                                                                                    \
      (DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth,     \
       int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam),                         \
      (dwExStyle, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent, hMenu, hInstance,      \
       lpParam))                                                                                                \
    X(BOOL, DestroyWindow, (HWND hWnd), (hWnd))                                                                 \
    X(BOOL, IsWindow, (HWND hWnd), (hWnd))                                                                      \
    X(HWND, FindWindowW, (LPCWSTR lpClassName, LPCWSTR lpWindowName), (lpClassName, lpWindowName))              \
    X(LRESULT, DefWindowProcW, (HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam), (hWnd, Msg, wParam, lParam)) \
    X(LONG, SetWindowLongW, (HWND hWnd, int nIndex, LONG dwNewLong), (hWnd, nIndex, dwNewLong))                 \
    X(LONG, GetWindowLongW, (HWND hWnd, int nIndex), (hWnd, nIndex))                                            \
    X(LONG_PTR, SetWindowLongPtrW, (HWND hWnd, int nIndex, LONG_PTR dwNewLong), (hWnd, nIndex, dwNewLong))      \
    X(LONG_PTR, GetWindowLongPtrW, (HWND hWnd, int nIndex), (hWnd, nIndex))                                     \
    X(DWORD, GetWindowThreadProcessId, (HWND hWnd, LPDWORD lpdwProcessId), (hWnd, lpdwProcessId))               \
    X(HCURSOR, LoadCursorW, (HINSTANCE hInstance, LPCWSTR lpCursorName), (hInstance, lpCursorName))             \
    X(HBRUSH, GetSysColorBrush, (int nIndex), (nIndex))                                                         \
    X(BOOL, GetMessageW, (LPMSG lpMsg, HWND hWnd, UINT wMin, UINT wMax), (lpMsg, hWnd, wMin, wMax))             \
    X(BOOL, PeekMessageW, (LPMSG lpMsg, HWND hWnd, UINT wMin, UINT wMax, UINT wRemoveMsg),                      \
      (lpMsg, hWnd, wMin, wMax, wRemoveMsg))                                                                    \
    X(BOOL, TranslateMessage, (const MSG* lpMsg), (lpMsg))                                                      \
    X(LRESULT, DispatchMessageW, (const MSG* lpMsg), (lpMsg))                                                   \
    X(BOOL, PostMessageW, (HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam), (hWnd, Msg, wParam, lParam))     \
    X(BOOL, PostThreadMessageW, (DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam),                       \
      (idThread, Msg, wParam, lParam))                                                                          \
    X(LRESULT, SendMessageW, (HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam), (hWnd, Msg, wParam, lParam))  \
    X(void, PostQuitMessage, (int nExitCode), (nExitCode))                                                      \
    X(UINT_PTR, SetTimer, (HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc),                  \
      (hWnd, nIDEvent, uElapse, lpTimerFunc))                                                                   \
    X(BOOL, KillTimer, (HWND hWnd, UINT_PTR uIDEvent), (hWnd, uIDEvent))                                        \
    X(int, GetSystemMetrics, (int nIndex), (nIndex))                                                            \
    X(BOOL, InitCommonControlsEx, (const INITCOMMONCONTROLSEX* lpInitCtrls), (lpInitCtrls))                     \
    X(LONG, RegQueryValueExW,                                                                                   \
      (HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData),    \
      (hKey, lpValueName, lpReserved, lpType, lpData, lpcbData))                                                \
    X(LONG, RegEnumKeyExW,                                                                                      \
      (HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,          \
       LPDWORD lpcchClass, FILETIME* lpftLastWriteTime),                                                        \
      (hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass, lpftLastWriteTime))                   \
    X(LONG, RegFlushKey, (HKEY hKey), (hKey))                                                                   \
    X(int, GetTimeFormatW,                                                                                      \
      (LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCWSTR lpFormat, LPWSTR lpTimeStr, int cchTime),  \
      (Locale, dwFlags, lpTime, lpFormat, lpTimeStr, cchTime))                                                  \
    X(int, GetDateFormatW,                                                                                      \
      (LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCWSTR lpFormat, LPWSTR lpDateStr, int cchDate),  \
      (Locale, dwFlags, lpDate, lpFormat, lpDateStr, cchDate))                                                  \
    X(HRESULT, CoInitializeEx, (LPVOID pvReserved, DWORD dwCoInit), (pvReserved, dwCoInit))                     \
    X(void, CoUninitialize, (), ())

// Real calls the bridge makes itself: the desktop forms of adapted calls and
// what the shim is built on. Only Win32_NAME is declared for these.
#define QV_REAL_CALLS(X)                                                                                        \
    X(BOOL, SetEvent, (HANDLE hEvent), (hEvent))                                                                \
    X(BOOL, ResetEvent, (HANDLE hEvent), (hEvent))                                                              \
    X(BOOL, PulseEvent, (HANDLE hEvent), (hEvent))                                                              \
    X(HANDLE, OpenMutexW, (DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName),                         \
      (dwDesiredAccess, bInheritHandle, lpName))                                                                \
    X(BOOL, CreateProcessW,                                                                                     \
      (LPCWSTR pszImageName, LPWSTR pszCmdLine, LPSECURITY_ATTRIBUTES psaProcess,                               \
       LPSECURITY_ATTRIBUTES psaThread, BOOL fInheritHandles, DWORD fdwCreate, LPVOID pvEnvironment,            \
       LPCWSTR pszCurDir, LPSTARTUPINFOW psiStartInfo, LPPROCESS_INFORMATION pProcInfo),                        \
      (pszImageName, pszCmdLine, psaProcess, psaThread, fInheritHandles, fdwCreate, pvEnvironment, pszCurDir,   \
       psiStartInfo, pProcInfo))                                                                                \
    X(HANDLE, CreateThread,                                                                                     \
      (LPSECURITY_ATTRIBUTES psa, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,                    \
       LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId),                                          \
      (psa, dwStackSize, lpStartAddress, lpParameter, dwCreationFlags, lpThreadId))                             \
    X(HANDLE, CreateFileW,                                                                                      \
      (LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES psa,                 \
       DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile),                          \
      (lpFileName, dwDesiredAccess, dwShareMode, psa, dwCreationDisposition, dwFlagsAndAttributes,              \
       hTemplateFile))                                                                                          \
    X(HMODULE, LoadLibraryW, (LPCWSTR lpLibFileName), (lpLibFileName))                                          \
    X(BOOL, FreeLibrary, (HMODULE hLibModule), (hLibModule))                                                    \
    X(FARPROC, GetProcAddress, (HMODULE hModule, LPCSTR lpProcName), (hModule, lpProcName))                     \
    X(HRESULT, CoCreateInstance,                                                                                \
      (REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv),                     \
      (rclsid, pUnkOuter, dwClsContext, riid, ppv))                                                             \
    X(LONG, RegOpenKeyExW, (HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult),  \
      (hKey, lpSubKey, ulOptions, samDesired, phkResult))                                                       \
    X(LONG, RegCreateKeyExW,                                                                                    \
      (HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions, REGSAM samDesired,         \
       LPSECURITY_ATTRIBUTES psa, PHKEY phkResult, LPDWORD lpdwDisposition),                                    \
      (hKey, lpSubKey, Reserved, lpClass, dwOptions, samDesired, psa, phkResult, lpdwDisposition))              \
    X(LONG, RegSetValueExW,                                                                                     \
      (HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData),         \
      (hKey, lpValueName, Reserved, dwType, lpData, cbData))                                                    \
    X(LONG, RegDeleteKeyW, (HKEY hKey, LPCWSTR lpSubKey), (hKey, lpSubKey))                                     \
    X(LONG, RegDeleteValueW, (HKEY hKey, LPCWSTR lpValueName), (hKey, lpValueName))                             \
    X(LONG, RegCloseKey, (HKEY hKey), (hKey))                                                                   \
    X(LONG, RegEnumValueW,                                                                                      \
      (HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,                \
       LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData),                                                        \
      (hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData, lpcbData))                       \
    X(LONG, RegNotifyChangeKeyValue,                                                                            \
      (HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent, BOOL fAsynchronous),                 \
      (hKey, bWatchSubtree, dwNotifyFilter, hEvent, fAsynchronous))                                             \
    X(HANDLE, GetStdHandle, (DWORD nStdHandle), (nStdHandle))                                                   \
    X(BOOL, WriteFile,                                                                                          \
      (HANDLE hFile, LPCVOID lpBuffer, DWORD nBytes, LPDWORD lpWritten, LPOVERLAPPED lpOverlapped),             \
      (hFile, lpBuffer, nBytes, lpWritten, lpOverlapped))                                                       \
    X(BOOL, SetHandleInformation, (HANDLE hObject, DWORD dwMask, DWORD dwFlags), (hObject, dwMask, dwFlags))    \
    X(LPWSTR, GetCommandLineW, (), ())                                                                          \
    X(void, GetSystemTimeAsFileTime, (FILETIME* lpTime), (lpTime))                                              \
    X(BOOL, FileTimeToSystemTime, (const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime),                      \
      (lpFileTime, lpSystemTime))                                                                               \
    X(BOOL, SystemTimeToFileTime, (const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime),                       \
      (lpSystemTime, lpFileTime))                                                                               \
    X(void, InitializeCriticalSection, (PREAL_CRITICAL_SECTION pcs), (pcs))                                     \
    X(void, DeleteCriticalSection, (PREAL_CRITICAL_SECTION pcs), (pcs))                                         \
    X(void, EnterCriticalSection, (PREAL_CRITICAL_SECTION pcs), (pcs))                                          \
    X(void, LeaveCriticalSection, (PREAL_CRITICAL_SECTION pcs), (pcs))
