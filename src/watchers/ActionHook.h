// CActionHook: the system-wide journal record hook that lets a key press or a
// tap silence the alert being presented. The notifier starts it for one alert
// (its window, WM_NOTIFY_USER_ACTION and the alert's id) and stops it when
// that alert is dealt with; in between, ETL::JournalRecordProc sees every
// input event of the device, posts the ones that count to the notifier
// window, and hands every event on to the next hook.
//
// One instance a process, created by GetInstance and kept until the process
// ends. Start and Stop run on the notifier thread; the procedure runs on the
// thread the platform delivers input on, at any moment, and only reads what
// it reports to and posts: that part is kept under a critical section.
#pragma once

#include "app/platform/Platform.h"

class CActionHook;

namespace ETL {
// The hook procedure: nCode, wParam and the EVENTMSG at lParam as the
// platform gives them; returns what CallNextHookEx returns.
LRESULT CALLBACK JournalRecordProc(int nCode, WPARAM wParam, LPARAM lParam);
}  // namespace ETL

class CActionHook {
public:
    // The process's instance; the first call resolves the journal hook entry
    // points in "coredll.dll".
    static CActionHook* GetInstance();

    // Installs the hook for one alert. False when a hook is already installed
    // (it keeps serving its own alert) or the platform refuses it.
    bool Start(HWND hNotifyWnd, UINT uNotifyMsg, DWORD dwAlertId);
    void Stop();
    bool IsStarted() const { return m_hHook != nullptr; }
    DWORD GetAlertId() const { return m_dwAlertId; }

private:
    friend class ProcessLocal<CActionHook>;
    friend LRESULT CALLBACK ETL::JournalRecordProc(int nCode, WPARAM wParam, LPARAM lParam);

    // Where the procedure reports an event, as one consistent copy.
    struct Target {
        HHOOK hHook;
        HWND hNotifyWnd;
        UINT uNotifyMsg;
        DWORD dwAlertId;
    };

    CActionHook();
    ~CActionHook();
    CActionHook(const CActionHook&) = delete;
    CActionHook& operator=(const CActionHook&) = delete;

    Target _GetTarget();
    void _SetTarget(const Target& target);

    PFN_CallNextHookEx m_pfnCallNextHookEx;
    PFN_QASetWindowsJournalHook m_pfnQASetWindowsJournalHook;
    PFN_QAUnhookWindowsJournalHook m_pfnQAUnhookWindowsJournalHook;
    DWORD m_dwAlertId;
    HWND m_hNotifyWnd;
    UINT m_uNotifyMsg;
    HMODULE m_hCoreDll;
    HHOOK m_hHook;
    // The record handed to QASetWindowsJournalHook. It lives as long as the
    // instance, so it stays valid however long the platform keeps it.
    EVENTMSG m_eventMsg;
    // Guards the target members (m_hHook, m_hNotifyWnd, m_uNotifyMsg,
    // m_dwAlertId) between the notifier thread and the procedure.
    CRITICAL_SECTION m_csTarget;
};

// Whether the device is locked: "Lock" under HKEY_LOCAL_MACHINE "System\State"
// reads as non-zero. Logs "Device is locked." when it is.
bool IsDeviceLocked();
