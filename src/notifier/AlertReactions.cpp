// The notifier's answers to what happens outside the bubbles while an alert
// sounds: a key or tap (the action hook), a call coming or going, the power
// manager going idle or unattended, and the sound running out by itself.
#include "app/Trace.h"
#include "catalogue/AlarmSettings.h"
#include "notifier/AlarmNotifier.h"
#include "sound/AlarmSoundManager.h"
#include "watchers/ActionHook.h"
#include "watchers/PhoneStateWatcher.h"

namespace {

// The phone's End key.
constexpr WORD VK_TEND = 0x73;

bool IsInCall() { return IsIncomingCall() || IsCallTalking(); }

bool IsSnoozable(const AlarmAlert& alert) {
    return alert.pSetting->m_dwSnooze != 0 && alert.nSnoozeCount < MAX_SNOOZE_COUNT;
}

}  // namespace

void CAlarmNotifier::_StopActionHookFor(DWORD dwAlertId) {
    CActionHook* pHook = CActionHook::GetInstance();
    if (pHook->IsStarted() && pHook->GetAlertId() == dwAlertId) pHook->Stop();
}

LRESULT CAlarmNotifier::OnNotifyUserAction(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    const DWORD dwAlertId = static_cast<DWORD>(lParam);
    Trace(TraceLevel::AI, u"OnNotifyUserAction(0x%08x)", dwAlertId);

    // A burst of keys and taps counts as one action.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_NOTIFY_USER_ACTION, WM_NOTIFY_USER_ACTION, PM_REMOVE)) {
    }

    // The End key during a call ends the call, not the alert: the sound stays
    // paused by the call and the bubbles stay.
    if (LOWORD(wParam) == VK_TEND && IsInCall()) {
        _StopActionHookFor(dwAlertId);
        return 0;
    }
    _StopActionHookFor(dwAlertId);
    CAlarmSoundManager::GetInstance()->Stop();
    _HideSnoozableAlarms();
    return 0;
}

LRESULT CAlarmNotifier::OnPhoneStateChanged(UINT, WPARAM, LPARAM, bool&) {
    CAlarmSoundManager* pSound = CAlarmSoundManager::GetInstance();
    if (IsInCall()) {
        pSound->Pause();
        return 0;
    }

    const DWORD dwAlertId = pSound->GetAlertId();
    const UINT uStatus = pSound->GetStatus();
    bool bFound = false;
    if ((dwAlertId & ALERT_ID_ALARM) != 0)
        bFound = _FindAlarmAlert(dwAlertId) != nullptr;
    else if ((dwAlertId & ALERT_ID_MDAY) != 0)
        bFound = _FindMDayAlert(dwAlertId) != nullptr;
    // The End key may have taken the hook off during the call.
    if (bFound && (uStatus == STATUS_STOPPED || uStatus == STATUS_PAUSED))
        CActionHook::GetInstance()->Start(m_hWnd, WM_NOTIFY_USER_ACTION, dwAlertId);
    pSound->Resume();
    return 0;
}

LRESULT CAlarmNotifier::OnPowerOff(UINT, WPARAM, LPARAM, bool&) {
    CAlarmSoundManager* pSound = CAlarmSoundManager::GetInstance();
    if (pSound->GetStatus() != STATUS_STOPPED) {
        _StopActionHookFor(pSound->GetAlertId());
        pSound->Stop();
    }
    _HideSnoozableAlarms();
    return 0;
}

LRESULT CAlarmNotifier::OnNotifySoundStop(UINT, WPARAM, LPARAM lParam, bool&) {
    const DWORD dwAlertId = static_cast<DWORD>(lParam);
    Trace(TraceLevel::AI, u"OnNotifySoundStop(0x%08x)", dwAlertId);
    _StopActionHookFor(dwAlertId);
    return 0;
}

void CAlarmNotifier::_HideSnoozableAlarms() {
    for (const auto& entry : m_mapAlarmAlerts) {
        const AlarmAlert& alert = *entry.second;
        Trace(TraceLevel::AI, u"m_dwID(0x%08x), m_dwSnooze(%d), nSnoozeCount : %d", alert.pSetting->m_dwID,
              static_cast<int>(alert.pSetting->m_dwSnooze), alert.nSnoozeCount);
        if (IsSnoozable(alert)) SHNotificationRemove(&CLSID_AlarmNotification, alert.shnd.dwID);
    }
}
