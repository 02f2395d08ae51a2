// The state-value layer over the registry: typed reads and writes and their
// HRESULTs, and the change watches (a window, a callback, a named
// application), counted per change, for another value of the key, after a
// close and after a stop.
//
// Everything lives under HKEY_CURRENT_USER "Software\QvConformanceState",
// removed before and after the run.
#include "Report.h"
#include "WindowClass.h"

using namespace conformance;

namespace {

const WCHAR kRoot[] = u"Software\\QvConformanceState";
const WCHAR kNewKey[] = u"Software\\QvConformanceState\\New";
const WCHAR kClass[] = u"QvConformanceStateValues";
const WCHAR kTitle[] = u"QvConformanceStateValuesWindow";
const UINT WM_WATCH = WM_APP + 30;
const UINT WM_APP_WATCH = WM_APP + 31;
// How long a watch is given to report a change (or to show it reports none),
// and how long it is watched for more once it has reported.
const DWORD kFirstReportMs = 2000;
const DWORD kMoreReportsMs = 300;

void RemoveKeys() {
    RegDeleteKeyW(HKEY_CURRENT_USER, kNewKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kRoot);
}

void ReadsAndWrites() {
    DWORD dw = 0;
    SayHex(u"state.get missing dword", static_cast<DWORD>(RegistryGetDWORD(HKEY_CURRENT_USER, kRoot, u"NoSuch", &dw)));
    SayHex(u"state.set dword", static_cast<DWORD>(RegistrySetDWORD(HKEY_CURRENT_USER, kRoot, u"State", 9)));
    SayHex(u"state.get dword", static_cast<DWORD>(RegistryGetDWORD(HKEY_CURRENT_USER, kRoot, u"State", &dw)));
    SayNumber(u"state.get dword.value", static_cast<LONG>(dw));
    SayHex(u"state.set dword under a missing key",
           static_cast<DWORD>(RegistrySetDWORD(HKEY_CURRENT_USER, kNewKey, u"State", 1)));
    WCHAR szText[4];
    SayHex(u"state.set string", static_cast<DWORD>(RegistrySetString(HKEY_CURRENT_USER, kRoot, u"Name", u"longer")));
    SayHex(u"state.get string into 4 characters",
           static_cast<DWORD>(RegistryGetString(HKEY_CURRENT_USER, kRoot, u"Name", szText, 4)));
    SayHex(u"state.get dword of a string", static_cast<DWORD>(RegistryGetDWORD(HKEY_CURRENT_USER, kRoot, u"Name", &dw)));
}

// ---- watches ----------------------------------------------------------------

// What a watch reported while it was watched.
struct Arrivals {
    int cMessages = 0;  // of the message asked for
    int cCallbacks = 0;
    WPARAM wParam = 0;  // of the last such message
    LPARAM lParam = 0;
};

// The callback watch's reports, from whatever thread the platform runs it on.
struct CallbackReports {
    CRITICAL_SECTION cs;
    HANDLE hArrived = nullptr;  // set at each report
    int cCalls = 0;
    DWORD dwUserData = 0;
    DWORD dwValue = 0;
};
CallbackReports g_callbacks;

void WatchCallback(HREGNOTIFY, DWORD dwUserData, const BYTE* pData, const UINT cbData) {
    EnterCriticalSection(&g_callbacks.cs);
    ++g_callbacks.cCalls;
    g_callbacks.dwUserData = dwUserData;
    g_callbacks.dwValue = 0;
    if (pData != nullptr && cbData == sizeof(DWORD)) g_callbacks.dwValue = *reinterpret_cast<const DWORD*>(pData);
    LeaveCriticalSection(&g_callbacks.cs);
    SetEvent(g_callbacks.hArrived);
}

int CallbackCalls() {
    EnterCriticalSection(&g_callbacks.cs);
    const int cCalls = g_callbacks.cCalls;
    LeaveCriticalSection(&g_callbacks.cs);
    return cCalls;
}

// Serves the thread's messages and counts the reports (messages of uMsg, and
// callbacks beyond cCallsBefore) until kFirstReportMs have passed without one,
// or kMoreReportsMs after the first.
Arrivals Gather(UINT uMsg, int cCallsBefore) {
    Arrivals arrivals;
    DWORD dwStart = GetTickCount();
    DWORD dwLimit = kFirstReportMs;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == uMsg) {
                ++arrivals.cMessages;
                arrivals.wParam = msg.wParam;
                arrivals.lParam = msg.lParam;
            } else {
                DispatchMessageW(&msg);
            }
        }
        arrivals.cCallbacks = CallbackCalls() - cCallsBefore;
        if (dwLimit == kFirstReportMs && arrivals.cMessages + arrivals.cCallbacks > 0) {
            dwStart = GetTickCount();
            dwLimit = kMoreReportsMs;
        }
        const DWORD dwElapsed = GetTickCount() - dwStart;
        if (dwElapsed >= dwLimit) return arrivals;
        MsgWaitForMultipleObjectsEx(1, &g_callbacks.hArrived, dwLimit - dwElapsed, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void SayArrivals(LPCWSTR pszName, UINT uMsg) { SayNumber(pszName, Gather(uMsg, CallbackCalls()).cMessages); }

// Writes the watched value and counts the callbacks that follow; they are
// counted from before the write, since one may run before the write returns.
void WriteAndSayCallbacks(LPCWSTR pszName, DWORD dwValue) {
    const int cCallsBefore = CallbackCalls();
    RegistrySetDWORD(HKEY_CURRENT_USER, kRoot, u"Watched", dwValue);
    SayNumber(pszName, Gather(WM_NULL, cCallsBefore).cCallbacks);
}

LRESULT CALLBACK RegistryWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void Watches(HINSTANCE hInstance) {
    InitializeCriticalSection(&g_callbacks.cs);
    g_callbacks.hArrived = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    RegisterProbeClass(hInstance, kClass, &RegistryWndProc);
    HWND hWnd = CreateWindowExW(0, kClass, kTitle, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, hInstance, nullptr);
    RegistrySetDWORD(HKEY_CURRENT_USER, kRoot, u"Watched", 0);
    RegistrySetDWORD(HKEY_CURRENT_USER, kRoot, u"Other", 0);

    HREGNOTIFY hNotify = nullptr;
    SayHex(u"watch window.register",
           static_cast<DWORD>(RegistryNotifyWindow(HKEY_CURRENT_USER, kRoot, u"Watched", hWnd, WM_WATCH, 77,
                                                   nullptr, &hNotify)));
    SayArrivals(u"watch window.before any write.messages", WM_WATCH);
    RegistrySetDWORD(HKEY_CURRENT_USER, kRoot, u"Watched", 1);
    Arrivals arrivals = Gather(WM_WATCH, CallbackCalls());
    SayNumber(u"watch window.one write.messages", arrivals.cMessages);
    NKDbgPrintfW(u"watch window.one write.wParam lParam: %lu %ld\r\n", static_cast<DWORD>(arrivals.wParam),
                 static_cast<LONG>(arrivals.lParam));
    RegistrySetDWORD(HKEY_CURRENT_USER, kRoot, u"Watched", 2);
    SayArrivals(u"watch window.second write.messages", WM_WATCH);
    RegistrySetDWORD(HKEY_CURRENT_USER, kRoot, u"Watched", 2);
    SayArrivals(u"watch window.same data again.messages", WM_WATCH);
    RegistrySetDWORD(HKEY_CURRENT_USER, kRoot, u"Other", 1);
    SayArrivals(u"watch window.other value of the key.messages", WM_WATCH);
    SayHex(u"watch window.close", static_cast<DWORD>(RegistryCloseNotification(hNotify)));
    RegistrySetDWORD(HKEY_CURRENT_USER, kRoot, u"Watched", 3);
    SayArrivals(u"watch window.after close.messages", WM_WATCH);

    SayHex(u"watch callback.register",
           static_cast<DWORD>(RegistryNotifyCallback(HKEY_CURRENT_USER, kRoot, u"Watched", &WatchCallback, 55,
                                                     nullptr, &hNotify)));
    WriteAndSayCallbacks(u"watch callback.one write.calls", 4);
    EnterCriticalSection(&g_callbacks.cs);
    NKDbgPrintfW(u"watch callback.one write.user data and value: %lu %lu\r\n", g_callbacks.dwUserData,
                 g_callbacks.dwValue);
    LeaveCriticalSection(&g_callbacks.cs);
    WriteAndSayCallbacks(u"watch callback.second write.calls", 5);
    RegistryCloseNotification(hNotify);
    WriteAndSayCallbacks(u"watch callback.after close.calls", 6);

    SayHex(u"watch app.register",
           static_cast<DWORD>(RegistryNotifyApp(HKEY_CURRENT_USER, kRoot, u"Watched", u"QvConformanceWatch",
                                                u"\\Windows\\QvNoSuchProgram.exe", kClass, kTitle, WM_APP_WATCH,
                                                RNAF_NONAMEONCMDLINE, nullptr)));
    RegistrySetDWORD(HKEY_CURRENT_USER, kRoot, u"Watched", 7);
    SayArrivals(u"watch app.one write.messages", WM_APP_WATCH);
    SayHex(u"watch app.stop", static_cast<DWORD>(RegistryStopNotification(u"QvConformanceWatch")));
    RegistrySetDWORD(HKEY_CURRENT_USER, kRoot, u"Watched", 8);
    SayArrivals(u"watch app.after stop.messages", WM_APP_WATCH);
    SayHex(u"watch app.stop again", static_cast<DWORD>(RegistryStopNotification(u"QvConformanceWatch")));
    DestroyWindow(hWnd);
    CloseHandle(g_callbacks.hArrived);
    DeleteCriticalSection(&g_callbacks.cs);
}

}  // namespace

int WINAPI _tWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
    Say(u"family", u"statevalues");
    RemoveKeys();
    ReadsAndWrites();
    Watches(hInstance);
    RemoveKeys();
    HKEY hKey = nullptr;
    SayCode(u"root.open after removal", RegOpenKeyExW(HKEY_CURRENT_USER, kRoot, 0, KEY_READ, &hKey));
    Say(u"end", u"statevalues");
    return 0;
}
