// The phone's shell: notification bubbles with soft keys, and the shell's
// window helpers.
#pragma once

#include "app/platform/Types.h"
#include "app/platform/Windowing.h"

// Describes notification bubbles and how they report back. The caller fills SHNOTIFICATIONDATA and
// passes it to SHNotificationAdd; clsid and dwID together identify the bubble for a later
// SHNotificationRemove. Events reach hwndSink as WM_NOTIFY with an NMSHN, whose header code is one
// of the negative SHNN values.
enum SHNP {
    SHNP_INFORM = 0x1B1,
    SHNP_ICONIC = 0
};

#define SHNF_STRAIGHTTOTRAY 0x00000001
#define SHNF_CRITICAL 0x00000002
#define SHNF_FORCEMESSAGE 0x00000008
#define SHNF_DISPLAYON 0x00000010
#define SHNF_SILENT 0x00000020
#define SHNF_HASMENU 0x00000040
#define SHNF_TITLETIME 0x00000080

#define SHNN_LINKSEL (-1000)
#define SHNN_DISMISS (-1001)
#define SHNN_SHOW (-1002)
#define SHNN_NAVPREV (-1003)
#define SHNN_NAVNEXT (-1004)
#define SHNN_ACTIVATE (-1005)
#define SHNN_ICONCLICKED (-1006)
#define SHNN_HOTKEY (-1007)

struct SOFTKEYNOTIFY {
    LPCWSTR pszTitle;
    DWORD skc;
};

struct SOFTKEYMENU {
    HMENU hMenu;
    SOFTKEYNOTIFY* prgskc;
    UINT cskc;
};

#define NOTIF_NUM_SOFTKEYS 2

struct SHNOTIFICATIONDATA {
    DWORD cbStruct;
    DWORD dwID;
    SHNP npPriority;
    DWORD csDuration;
    HICON hicon;
    DWORD grfFlags;
    CLSID clsid;
    HWND hwndSink;
    LPCWSTR pszHTML;
    LPCWSTR pszTitle;
    LPARAM lParam;
    // SHNF_HASMENU in grfFlags tells the shell to read skm; otherwise the two soft keys come from
    // rgskn. Both share the same memory, so fill only the one the flag selects.
    union {
        SOFTKEYMENU skm;
        SOFTKEYNOTIFY rgskn[NOTIF_NUM_SOFTKEYS];
    };
    LPCWSTR pszTodaySK;
    LPCWSTR pszTodayExec;
};

// The record a bubble event carries in WM_NOTIFY's lParam.
struct NMSHN {
    NMHDR hdr;
    LPARAM lParam;
    DWORD dwReturn;
    // Check hdr.code before reading: pszLink goes with SHNN_LINKSEL, fTimeout with SHNN_DISMISS
    // and pt with SHNN_SHOW.
    union {
        LPCWSTR pszLink;
        BOOL fTimeout;
        POINT pt;
    };
};

struct SHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    DWORD fFlags;
};

LRESULT WINAPI SHNotificationAdd(SHNOTIFICATIONDATA* pndAdd);
LRESULT WINAPI SHNotificationRemove(const CLSID* pclsid, DWORD dwID);
BOOL WINAPI SHInitExtraControls();
BOOL WINAPI SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* psai, DWORD dwFlags);
BOOL WINAPI SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* psai);
