// The journal hook: a procedure that sees every input event of the device.
// The service finds these entry points by name in "coredll.dll".
#pragma once

#include "app/platform/Types.h"

#define WH_JOURNALRECORD 0
#define HC_ACTION 0

struct EVENTMSG {
    UINT message;
    UINT paramL;
    UINT paramH;
    DWORD time;
    HWND hwnd;
};
typedef EVENTMSG* PEVENTMSG;

typedef LRESULT(CALLBACK* HOOKPROC)(int nCode, WPARAM wParam, LPARAM lParam);

typedef HHOOK(WINAPI* PFN_QASetWindowsJournalHook)(int nFilterType, HOOKPROC pfnFilterProc, EVENTMSG* pEventMsg);
typedef BOOL(WINAPI* PFN_QAUnhookWindowsJournalHook)(int nFilterType);
typedef LRESULT(WINAPI* PFN_CallNextHookEx)(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
