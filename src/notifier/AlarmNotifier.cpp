/*
 * Sets up and tears down the notifier's window and routes what reaches it outside the alert code.
 * Creating the window runs OnCreate, which subscribes it to call-state changes and starts the
 * power-event thread. Fire messages come through FilterThreadMessage, which hands their settings
 * to the alert code, while bubble events are only traced.
 */
#include "notifier/AlarmNotifier.h"

#include "app/Trace.h"
#include "watchers/PhoneStateWatcher.h"

namespace {

const CWindowClassInfo kNotifierClass = {QV_NOTIFIER_CLASS, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW};

}  // namespace

CAlarmNotifier::CAlarmNotifier() : m_dwAlertSeq(0) {}

// Each delete takes its entry out of the map, so the loops start again from begin() instead of
// keeping an iterator that would become invalid.
CAlarmNotifier::~CAlarmNotifier() {
    while (!m_mapAlarmAlerts.empty()) _DeleteAlarmAlert(m_mapAlarmAlerts.begin()->second);
    while (!m_mapMDayAlerts.empty()) _DeleteMDayAlert(m_mapMDayAlerts.begin()->second);
    _ReleaseFmWarnings();
}

const CWindowClassInfo& CAlarmNotifier::GetWndClassInfo() { return kNotifierClass; }

HWND CAlarmNotifier::CreateNotifierWindow() {
    return Create(QV_NOTIFIER_TITLE, WS_POPUP | WS_DISABLED, WS_EX_NOACTIVATE);
}

void CAlarmNotifier::StopPowerEventThread() { m_powerThread.Stop(); }

bool CAlarmNotifier::FilterThreadMessage(const MSG& msg) {
    switch (msg.message) {
    case WM_FIRE_ALARM:
        if (msg.wParam != 0) OnFireAlarm(reinterpret_cast<AlarmSetting*>(msg.wParam));
        // Reported as handled even when wParam is null, so the loop never dispatches a fire
        // message.
        return true;
    case WM_FIRE_MDAY:
        if (msg.wParam != 0) OnFireMDay(reinterpret_cast<MDaySetting*>(msg.wParam));
        return true;
    default:
        return false;
    }
}

LRESULT CAlarmNotifier::OnCreate(UINT, WPARAM, LPARAM, bool&) {
    CPhoneStateWatcher* pWatcher = CPhoneStateWatcher::GetInstance();
    // m_hWnd is already valid here, because WindowObject stores it at the first creation message.
    pWatcher->RegisterCallTalking(m_hWnd, WM_PHONE_STATE_CHANGED);
    pWatcher->RegisterIncomingCall(m_hWnd, WM_PHONE_STATE_CHANGED);
    // Stopped first, so that the target window is not changed under a running thread.
    m_powerThread.Stop();
    m_powerThread.SetTargetWindow(m_hWnd);
    m_powerThread.Start();
    return 0;
}

LRESULT CAlarmNotifier::OnNotify(UINT, WPARAM, LPARAM lParam, bool&) {
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader == nullptr) return 0;
    const DWORD dwId = static_cast<DWORD>(pHeader->idFrom);
    switch (static_cast<int>(pHeader->code)) {
    case SHNN_LINKSEL: Trace(TraceLevel::AI, u"SHNN_LINKSEL"); break;
    case SHNN_DISMISS: Trace(TraceLevel::AI, u"SHNN_DISMISS : 0x%08x", dwId); break;
    case SHNN_SHOW: Trace(TraceLevel::AI, u"SHNN_SHOW : 0x%08x", dwId); break;
    case SHNN_NAVPREV: Trace(TraceLevel::AI, u"SHNN_NAVPREV"); break;
    case SHNN_NAVNEXT: Trace(TraceLevel::AI, u"SHNN_NAVNEXT"); break;
    case SHNN_ACTIVATE: Trace(TraceLevel::AI, u"SHNN_ACTIVATE"); break;
    case SHNN_ICONCLICKED: Trace(TraceLevel::AI, u"SHNN_ICONCLICKED"); break;
    case SHNN_HOTKEY: Trace(TraceLevel::AI, u"SHNN_HOTKEY"); break;
    default: break;
    }
    return 0;
}

// The warning goes into no table; its OK only lets go of the icon and menu
// its bubble was shown with (lParam is the warning's id).
LRESULT CAlarmNotifier::OnFmWarningOk(WORD, WORD, LPARAM lParam, bool&) {
    _ReleaseFmWarning(static_cast<DWORD>(lParam));
    return 0;
}
