/*
 * Answers the two call questions by reading the phone's status value afresh from the registry each
 * time and testing one bit of it, and puts a registry watch on each of the same two bits. The
 * queries need no watcher object and keep no state. The one object per process holds just the two
 * watch handles: registering fills them, and closing releases and clears them.
 */
#include "watchers/PhoneStateWatcher.h"

#include "app/Trace.h"

namespace {

// "Status", or 0 when it cannot be read (after failureText has been logged).
DWORD ReadPhoneStatus(LPCWSTR pszFailureText) {
    DWORD dwStatus = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, PHONE_STATE_KEY, PHONE_STATE_VALUE, &dwStatus))) {
        Trace(TraceLevel::EI, pszFailureText);
        // Zero has neither call bit set, so a failed read makes both queries answer no, whatever
        // the call left in the variable.
        dwStatus = 0;
    }
    return dwStatus;
}

// Watches one bit of "Status" for any change; the handle goes to *phNotify.
HRESULT WatchStatusBit(HWND hWnd, UINT uMsg, DWORD dwMask, DWORD dwTarget, HREGNOTIFY* phNotify) {
    NOTIFICATIONCONDITION condition{};
    condition.ctComparisonType = REG_CT_ANYCHANGE;
    // The mask narrows the comparison to one bit, so a change elsewhere in the same value posts
    // nothing for this watch.
    condition.dwMask = dwMask;
    condition.TargetValue.dw = dwTarget;
    return RegistryNotifyWindow(HKEY_LOCAL_MACHINE, PHONE_STATE_KEY, PHONE_STATE_VALUE, hWnd, uMsg, 0, &condition,
                                phNotify);
}

}  // namespace

BOOL IsIncomingCall() {
    const DWORD dwStatus = ReadPhoneStatus(u"IncomingCall status failed to read.\r\n");
    // The comparison reduces the masked bit to 0 or 1: a status of 0x20010000 leaves 0x00010000
    // after the mask, which becomes 1.
    const BOOL bIncoming = (dwStatus & SN_PHONEINCOMINGCALL_BITMASK) != 0;
    Trace(TraceLevel::EI, bIncoming ? u"IncomingCall status.\r\n" : u"No IncomingCall status.\r\n");
    return bIncoming;
}

BOOL IsCallTalking() {
    const DWORD dwStatus = ReadPhoneStatus(u"CallTalking status failed to read.\r\n");
    const BOOL bTalking = (dwStatus & SN_PHONECALLTALKING_BITMASK) != 0;
    Trace(TraceLevel::EI, bTalking ? u"CallTalking status.\r\n" : u"No CallTalking status.\r\n");
    return bTalking;
}

CPhoneStateWatcher* CPhoneStateWatcher::GetInstance() {
    // A reference to the process's slot, so the assignment below also stores the new object for
    // later calls.
    CPhoneStateWatcher*& pInstance = ProcessLocal<CPhoneStateWatcher>::Ref();
    if (pInstance == nullptr) pInstance = new CPhoneStateWatcher();
    return pInstance;
}

CPhoneStateWatcher::CPhoneStateWatcher() : m_hCallTalkingNotify(nullptr), m_hIncomingCallNotify(nullptr) {}

// The watches are not closed here: the entry point closes them before it
// deletes the object, and a process that ends without that loses them with it.
CPhoneStateWatcher::~CPhoneStateWatcher() = default;

void CPhoneStateWatcher::RegisterCallTalking(HWND hWnd, UINT uMsg) {
    // The new handle overwrites the member without closing one already there, so close the watches
    // before registering again.
    if (FAILED(WatchStatusBit(hWnd, uMsg, SN_PHONECALLTALKING_BITMASK, 0, &m_hCallTalkingNotify)))
        Trace(TraceLevel::EE, u"RegisterCallTalking() failed, error = %d\r\n", static_cast<int>(GetLastError()));
}

void CPhoneStateWatcher::RegisterIncomingCall(HWND hWnd, UINT uMsg) {
    if (FAILED(WatchStatusBit(hWnd, uMsg, SN_PHONEINCOMINGCALL_BITMASK, 1, &m_hIncomingCallNotify)))
        Trace(TraceLevel::EE, u"RegisterIncomingCall() failed, error = %d\r\n", static_cast<int>(GetLastError()));
}

void CPhoneStateWatcher::CloseNotifications() {
    if (m_hCallTalkingNotify != nullptr) {
        RegistryCloseNotification(m_hCallTalkingNotify);
        // Cleared so that a second call does not close the same handle twice.
        m_hCallTalkingNotify = nullptr;
    }
    if (m_hIncomingCallNotify != nullptr) {
        RegistryCloseNotification(m_hIncomingCallNotify);
        m_hIncomingCallNotify = nullptr;
    }
}
