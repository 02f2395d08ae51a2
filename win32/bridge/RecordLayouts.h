// The records the seam shares with the desktop, with the sizes and offsets of
// the 64-bit Win32 layout. Included once in the seam's world (Forwards.cpp)
// and once under <windows.h> (Win32Signatures.cpp): both
// must hold, so the seam's records are the desktop's byte for byte.
#pragma once

#include <cstddef>

// Fails the build when T is not N bytes long, and costs nothing at run time. The semicolon is part
// of the macro, which lets the checks below stand several to a line without one.
#define QV_SIZE(T, N) static_assert(sizeof(T) == (N), "size of " #T);
// The size alone would still match if two fields of equal width changed places, so the positions
// are pinned as well. The message names the field, as in "offset of MSG::time".
#define QV_AT(T, F, N) static_assert(offsetof(T, F) == (N), "offset of " #T "::" #F);

// Pointers and handles take 8 bytes while LONG and DWORD stay at 4, and the gaps follow from that.
// In MSG, message sits at 8 and ends at 12, so wParam is padded to 16; pt starts at 36 and ends at
// 44, and the record is rounded up to 48. A build with 4-byte pointers stops here.
QV_SIZE(BOOL, 4) QV_SIZE(DWORD, 4) QV_SIZE(LONG, 4) QV_SIZE(WORD, 2) QV_SIZE(WCHAR, 2)
QV_SIZE(WPARAM, 8) QV_SIZE(LPARAM, 8) QV_SIZE(HANDLE, 8)

QV_SIZE(SYSTEMTIME, 16) QV_AT(SYSTEMTIME, wDayOfWeek, 4) QV_AT(SYSTEMTIME, wDay, 6) QV_AT(SYSTEMTIME, wMilliseconds, 14)
QV_SIZE(FILETIME, 8) QV_AT(FILETIME, dwHighDateTime, 4)
QV_SIZE(POINT, 8) QV_SIZE(RECT, 16)
QV_SIZE(MSG, 48) QV_AT(MSG, message, 8) QV_AT(MSG, wParam, 16) QV_AT(MSG, lParam, 24) QV_AT(MSG, time, 32)
QV_AT(MSG, pt, 36)
QV_SIZE(SECURITY_ATTRIBUTES, 24) QV_AT(SECURITY_ATTRIBUTES, lpSecurityDescriptor, 8)
QV_AT(SECURITY_ATTRIBUTES, bInheritHandle, 16)
QV_SIZE(GUID, 16) QV_AT(GUID, Data2, 4) QV_AT(GUID, Data3, 6) QV_AT(GUID, Data4, 8)
QV_SIZE(STARTUPINFOW, 104) QV_AT(STARTUPINFOW, lpReserved, 8) QV_AT(STARTUPINFOW, dwX, 32)
QV_AT(STARTUPINFOW, dwFlags, 60) QV_AT(STARTUPINFOW, wShowWindow, 64) QV_AT(STARTUPINFOW, lpReserved2, 72)
QV_AT(STARTUPINFOW, hStdInput, 80) QV_AT(STARTUPINFOW, hStdError, 96)
QV_SIZE(PROCESS_INFORMATION, 24) QV_AT(PROCESS_INFORMATION, hThread, 8) QV_AT(PROCESS_INFORMATION, dwProcessId, 16)
QV_AT(PROCESS_INFORMATION, dwThreadId, 20)
QV_SIZE(WNDCLASSW, 72) QV_AT(WNDCLASSW, lpfnWndProc, 8) QV_AT(WNDCLASSW, cbClsExtra, 16)
QV_AT(WNDCLASSW, cbWndExtra, 20) QV_AT(WNDCLASSW, hInstance, 24) QV_AT(WNDCLASSW, hbrBackground, 48)
QV_AT(WNDCLASSW, lpszMenuName, 56) QV_AT(WNDCLASSW, lpszClassName, 64)
QV_SIZE(CREATESTRUCTW, 80) QV_AT(CREATESTRUCTW, hMenu, 16) QV_AT(CREATESTRUCTW, cy, 32) QV_AT(CREATESTRUCTW, x, 44)
QV_AT(CREATESTRUCTW, style, 48) QV_AT(CREATESTRUCTW, lpszName, 56) QV_AT(CREATESTRUCTW, lpszClass, 64)
QV_AT(CREATESTRUCTW, dwExStyle, 72)
QV_SIZE(NMHDR, 24) QV_AT(NMHDR, idFrom, 8) QV_AT(NMHDR, code, 16)
QV_SIZE(COPYDATASTRUCT, 24) QV_AT(COPYDATASTRUCT, cbData, 8) QV_AT(COPYDATASTRUCT, lpData, 16)
QV_SIZE(EVENTMSG, 24) QV_AT(EVENTMSG, paramL, 4) QV_AT(EVENTMSG, paramH, 8) QV_AT(EVENTMSG, time, 12)
QV_AT(EVENTMSG, hwnd, 16)
QV_SIZE(INITCOMMONCONTROLSEX, 8) QV_AT(INITCOMMONCONTROLSEX, dwICC, 4)

#undef QV_SIZE
#undef QV_AT
