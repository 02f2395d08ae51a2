// The real Win32 calls as the bridge's seam-side code calls them: Win32_NAME
// is the export NAME itself, declared with the seam's types (the layouts and
// signatures are the desktop's, as Win32Signatures.cpp and RecordLayouts.h
// check), so no <windows.h> meets the seam in one file.
#pragma once

#include "app/platform/Platform.h"

// Names the list uses that the seam does not need itself.
typedef size_t SIZE_T;
typedef const char* LPCSTR;
typedef IUnknown* LPUNKNOWN;
struct REAL_CRITICAL_SECTION;  // the desktop's record: only ever a pointer here
typedef REAL_CRITICAL_SECTION* PREAL_CRITICAL_SECTION;

#include "Win32Calls.h"

#define QV_DECLARE_WIN32(RET, NAME, PARAMS, ARGS) extern "C" RET Win32_##NAME PARAMS __asm__(#NAME);
QV_FORWARDED_CALLS(QV_DECLARE_WIN32)
QV_REAL_CALLS(QV_DECLARE_WIN32)
#undef QV_DECLARE_WIN32

// Real constants the shim uses beside the seam's.
#define QV_STD_OUTPUT_HANDLE ((DWORD)-11)
#define QV_STD_ERROR_HANDLE ((DWORD)-12)
#define QV_STD_INPUT_HANDLE ((DWORD)-10)
#define QV_HANDLE_FLAG_INHERIT 0x00000001
#define QV_STARTF_USESTDHANDLES 0x00000100
#define QV_REG_NOTIFY_CHANGE_NAME 0x00000001
#define QV_REG_NOTIFY_CHANGE_LAST_SET 0x00000004
#define QV_REG_QWORD 11
