#include "scheduler/AlarmScheduler.h"

#include <new>

#include "app/Trace.h"
#include "catalogue/AlarmSettings.h"
#include "notifier/NotifierThread.h"
#include "scheduler/NotificationInfoReader.h"

namespace {

const WCHAR kAlarmRoot[] = u"Software\\Harnova\\Clock\\Alarm";
const WCHAR kMDayRoot[] = u"Software\\Harnova\\Clock\\Memorial Day";
const WCHAR kShellAlarms[] = u"System\\State\\Shell\\Alarms";
const WCHAR kWakeupEvent[] = u"\\\\.\\Notifications\\NamedEvents\\AlarmDeviceWakeupEvt";

// How long the first evaluation waits, at most, for the notifier thread's queue.
constexpr DWORD kNotifierReadyWaitMs = 2000;
// How long the end of the scheduler waits, at most, for the notifier thread to
// end: longer than the power-event thread's own 2-second stop, and shorter than
// the 2.5 s (25 x 100 ms) a restarted instance looks for this one, so the
// restart never gives up and runs beside an instance that is still ending.
constexpr DWORD kNotifierEndWaitMs = 2200;
// A failed list read or watch registration is tried again after the short
// delay while its run of failures is younger than the long one, which is an
// alarm's late window; after the long delay from then on, until one succeeds.
constexpr UINT kRetrySoonMs = 10 * 1000;
constexpr UINT kRetryLaterMs = 60 * 1000;
constexpr DWORD kRetrySoonForMs = kAlarmLateMinutes * 60 * 1000;

const CWindowClassInfo kSchedulerClass = {QV_MAIN_CLASS, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW};

void LogWithLocalTime(LPCWSTR pszWhat) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    Trace(TraceLevel::AI, u"%s: %d-%d-%d %d:%d:%d", pszWhat, st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
          st.wSecond);
}

}  // namespace

namespace {

// The process's pointer to its scheduler; it does not own the scheduler.
struct SchedulerPointer {
    CAlarmScheduler* pScheduler = nullptr;
};

}  // namespace

CAlarmScheduler*& g_pAlarmScheduler() {
    SchedulerPointer*& holder = ProcessLocal<SchedulerPointer>::Ref();
    if (holder == nullptr) holder = new SchedulerPointer();
    return holder->pScheduler;
}

// The platform runs this on a thread of its own whenever "Next" changes; the
// alarm list's own lock makes that safe.
void NextAlarmCallback(HREGNOTIFY, DWORD, const BYTE*, const UINT) { GetAlarmSettingList()->UpdateActiveAlarmFlag(); }

SYSTEMTIME GetLocalTimeToMinute() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    st.wSecond = 0;
    st.wMilliseconds = 0;
    return st;
}

CAlarmScheduler::CAlarmScheduler()
    : m_sai{},
      m_bHibernate(false),
      m_bReloadAlarms(false),
      m_stLastAlarmCheck{},
      m_bReloadMDays(false),
      m_hNotifierThread(nullptr),
      m_dwNotifierThreadId(0),
      m_hNextNotify(nullptr),
      m_hNotifierReady(nullptr),
      m_bNotifierReadyWaited(false),
      m_bAlarmTimerStart(false),
      m_bAlarmListUnread(false),
      m_stCheckBeforeUnread{},
      m_dwAlarmReadFailingSince(0),
      m_dwMDayReadFailingSince(0),
      m_bAlarmWatchMissing(false),
      m_bMDayWatchMissing(false),
      m_dwWatchesFailingSince(0),
      m_stClockBase{},
      m_dwClockBaseTick(0),
      m_bClockMoveUnheard(false) {
    m_sai.cbSize = 12;
    g_pAlarmScheduler() = this;
}

CAlarmScheduler::~CAlarmScheduler() {
    // The system's notifications stay; the next instance's sweep removes them.
    _EmptyTimerTable();
    _ReleaseUnpostedFires();
    if (m_hNotifierReady != nullptr) CloseHandle(m_hNotifierReady);
    if (g_pAlarmScheduler() == this) g_pAlarmScheduler() = nullptr;
}

const CWindowClassInfo& CAlarmScheduler::GetWndClassInfo() { return kSchedulerClass; }

HWND CAlarmScheduler::CreateSchedulerWindow() {
    return Create(QV_MAIN_TITLE, WS_POPUP | WS_DISABLED, WS_EX_NOACTIVATE);
}

void CAlarmScheduler::_EmptyTimerTable() {
    for (auto& entry : m_mapTimers) {
        if (m_hWnd != nullptr) KillTimer(m_hWnd, entry.first);
        delete entry.second;
    }
    m_mapTimers.clear();
}

// ---- creation and the watches -------------------------------------------------------

LRESULT CAlarmScheduler::OnCreate(UINT, WPARAM, LPARAM, bool&) {
    WCHAR szPath[MAX_PATH] = {0};
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    m_strModulePath = szPath;
    m_bReloadMDays = true;
    m_bReloadAlarms = true;
    m_stLastAlarmCheck = GetLocalTimeToMinute();
    _ClearGarbageNotifications();
    _InstallNotifications();
    _StartNotifierThread();
    _StartClockWatch();
    _PostFirstEvaluations();
    return 0;
}

void CAlarmScheduler::_ClearGarbageNotifications() {
    DWORD dwCount = 0;
    CeGetUserNotificationHandles(nullptr, 0, &dwCount);
    HANDLE* pHandles = new (std::nothrow) HANDLE[dwCount > 0 ? dwCount : 1];
    if (pHandles == nullptr) {
        Trace(TraceLevel::AI, u"Memory full");
        return;
    }
    if (!CeGetUserNotificationHandles(pHandles, dwCount, &dwCount)) {
        delete[] pHandles;
        return;
    }
    CNotificationInfoReader reader;
    if (!reader.Allocate()) {
        delete[] pHandles;
        return;
    }
    int nCleared = 0;
    bool bCompleted = true;
    for (DWORD i = 0; i < dwCount; ++i) {
        CNotificationInfoReader::Result result = reader.Read(pHandles[i]);
        if (result == CNotificationInfoReader::Result::OutOfMemory) {
            bCompleted = false;
            break;
        }
        if (result == CNotificationInfoReader::Result::Failed) continue;
        const CE_NOTIFICATION_INFO_HEADER* pInfo = reader.Info();
        const WCHAR* pszApp = pInfo->pcent != nullptr ? pInfo->pcent->lpszApplication : nullptr;
        if (pszApp == nullptr || pszApp[0] == 0) continue;
        if (m_strModulePath == pszApp || WideCompare(pszApp, kWakeupEvent) == 0) {
            CeClearUserNotification(pInfo->hNotification);
            ++nCleared;
        }
    }
    if (bCompleted) {
        Trace(TraceLevel::AI, u"%d garbages cleared", nCleared);
        if (m_hNextNotify != nullptr) {
            RegistryCloseNotification(m_hNextNotify);
            m_hNextNotify = nullptr;
            Trace(TraceLevel::AI, u"System\\State\\Shell\\Alarms : 'Next' Notification closed");
        }
    }
    delete[] pHandles;
}

bool CAlarmScheduler::_RegisterSettingsWatch(bool bAlarms) {
    const std::u16string strQuoted = u"\"" + m_strModulePath + u"\"";
    LPCWSTR pszName = bAlarms ? u"QVWTC:AlarmChanged" : u"QVWTC:MDayChanged";
    RegistryStopNotification(pszName);
    return SUCCEEDED(RegistryNotifyApp(HKEY_CURRENT_USER, bAlarms ? kAlarmRoot : kMDayRoot, u"Changed", pszName,
                                       strQuoted.c_str(), QV_MAIN_CLASS, QV_MAIN_TITLE,
                                       bAlarms ? WM_ALARM_CHANGED : WM_MDAY_CHANGED, RNAF_NONAMEONCMDLINE, nullptr));
}

void CAlarmScheduler::_InstallNotifications() {
    m_bAlarmWatchMissing = !_RegisterSettingsWatch(true);
    m_bMDayWatchMissing = !_RegisterSettingsWatch(false);
    _RetryWatches();

    // A watch the sweep did not close is closed before the new one replaces it.
    if (m_hNextNotify != nullptr) {
        RegistryCloseNotification(m_hNextNotify);
        m_hNextNotify = nullptr;
    }
    // The callback runs on a thread of its own: the list it asks for is made
    // here first, by this thread, so two threads never both find it missing.
    GetAlarmSettingList();
    if (SUCCEEDED(RegistryNotifyCallback(HKEY_CURRENT_USER, kShellAlarms, u"Next", NextAlarmCallback, 0, nullptr,
                                         &m_hNextNotify))) {
        Trace(TraceLevel::AI, u"System\\State\\Shell\\Alarms : 'Next' Notification installed.");
    } else {
        RegistryCloseNotification(m_hNextNotify);
        m_hNextNotify = nullptr;
    }

    std::u16string strApp = m_strModulePath;
    std::u16string strTimeArgs = QV_ARG_TIME_CHANGED;
    std::u16string strTzArgs = QV_ARG_TZ_CHANGED;
    std::u16string strWakeApp = kWakeupEvent;
    CE_NOTIFICATION_TRIGGER trigger{};
    trigger.dwSize = 52;
    trigger.dwType = CNT_EVENT;

    trigger.dwEvent = NOTIFICATION_EVENT_TIME_CHANGE;
    trigger.lpszApplication = strApp.data();
    trigger.lpszArguments = strTimeArgs.data();
    CeSetUserNotificationEx(nullptr, &trigger, nullptr);

    trigger.dwEvent = NOTIFICATION_EVENT_TZ_CHANGE;
    trigger.lpszArguments = strTzArgs.data();
    CeSetUserNotificationEx(nullptr, &trigger, nullptr);

    trigger.dwEvent = NOTIFICATION_EVENT_WAKEUP;
    trigger.lpszApplication = strWakeApp.data();
    trigger.lpszArguments = nullptr;
    CeSetUserNotificationEx(nullptr, &trigger, nullptr);
}

void CAlarmScheduler::_OnWatchesRetry() {
    KillTimer(m_hWnd, TIMER_ID_WATCHES_RETRY);
    const bool bAlarms = m_bAlarmWatchMissing;
    const bool bMDays = m_bMDayWatchMissing;
    if (bAlarms) m_bAlarmWatchMissing = !_RegisterSettingsWatch(true);
    if (bMDays) m_bMDayWatchMissing = !_RegisterSettingsWatch(false);
    _RetryWatches();
    _WaitForNotifierQueue();
    if (bAlarms) _ReloadAlarms();
    if (bMDays) _ReloadMDays();
}

void CAlarmScheduler::_RetryWatches() {
    _RetryOnTimer(TIMER_ID_WATCHES_RETRY, &m_dwWatchesFailingSince, m_bAlarmWatchMissing || m_bMDayWatchMissing);
}

void CAlarmScheduler::_StartNotifierThread() {
    m_hNotifierReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hNotifierThread = CreateThread(nullptr, 0, NotifierThreadProc, this, 0, &m_dwNotifierThreadId);
}

void CAlarmScheduler::_WaitForNotifierQueue() {
    if (m_bNotifierReadyWaited || m_hNotifierReady == nullptr || m_hNotifierThread == nullptr) return;
    m_bNotifierReadyWaited = true;
    WaitForSingleObject(m_hNotifierReady, kNotifierReadyWaitMs);
}

void CAlarmScheduler::_WaitForNotifierEnd() {
    if (m_hNotifierThread == nullptr) return;
    // The notifier may still send WM_SET_PERSISTENT_TIMER (a snooze) while it
    // winds down; answering it keeps both threads from waiting on each other.
    const DWORD dwStart = GetTickCount();
    for (;;) {
        const DWORD dwElapsed = GetTickCount() - dwStart;
        if (dwElapsed >= kNotifierEndWaitMs) return;
        DWORD dwResult = MsgWaitForMultipleObjectsEx(1, &m_hNotifierThread, kNotifierEndWaitMs - dwElapsed,
                                                     QS_SENDMESSAGE, 0);
        if (dwResult != WAIT_OBJECT_0 + 1) return;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
}

LRESULT CAlarmScheduler::OnDestroy(UINT, WPARAM, LPARAM, bool&) {
    Trace(TraceLevel::AI, u"WM_DESTROY : m_hWnd(%x)", TraceHandle(m_hWnd));
    PostThreadMessageW(m_dwNotifierThreadId, WM_QUIT, 0, 0);
    // The process-wide objects are released after the main loop; the notifier
    // thread must be done with them by then.
    _WaitForNotifierEnd();
    CloseHandle(m_hNotifierThread);
    m_hNotifierThread = nullptr;
    PostQuitMessage(1);
    return 0;
}

// ---- the handlers ---------------------------------------------------------------------

void CAlarmScheduler::_OnAlarmChanged(WPARAM wParam) {
    Trace(TraceLevel::AI, u"_OnAlarmChanged: %d", static_cast<int>(wParam));
    _WaitForNotifierQueue();
    _ReloadAlarms();
}

void CAlarmScheduler::_OnMDayChanged(WPARAM wParam) {
    Trace(TraceLevel::AI, u"_OnMDayChanged: %d", static_cast<int>(wParam));
    _WaitForNotifierQueue();
    _ReloadMDays();
}

void CAlarmScheduler::_ReloadAlarms() {
    m_bReloadAlarms = true;
    _CheckAlarms();
    GetAlarmSettingList()->UpdateActiveAlarmFlag();
}

void CAlarmScheduler::_ReloadMDays() {
    m_bReloadMDays = true;
    _CheckMDays();
}

void CAlarmScheduler::_OnPersistentTimer(DWORD dwTimerId) {
    if (dwTimerId == TIMER_ID_ALARM) {
        LogWithLocalTime(u"PersTimer/Alarm");
        _WaitForNotifierQueue();
        _CheckAlarms();
    } else if (dwTimerId == TIMER_ID_MDAY) {
        LogWithLocalTime(u"PersTimer/MDay");
        _WaitForNotifierQueue();
        _CheckMDays();
    }
}

void CAlarmScheduler::_OnSystemTimeChanged(DWORD dwUnheardForMs) {
    LogWithLocalTime(u"_OnSystemTimeChanged");
    _RebaseClockWatch();
    _WaitForNotifierQueue();
    m_stLastAlarmCheck = GetLocalTimeToMinute();
    // A move nobody told of came at the earliest this long ago: the alarm
    // minutes since then, by the clock as it now stands, are still to come.
    if (dwUnheardForMs != 0) {
        m_stLastAlarmCheck.wMinute = static_cast<WORD>(m_stLastAlarmCheck.wMinute - (dwUnheardForMs + 59999) / 60000);
        NormalizeSystemTime(m_stLastAlarmCheck);
    }
    _ResetMDayNotified();
    _CheckAlarms();
    _CheckMDays();
    _ResetRelativeTimers();
}

void CAlarmScheduler::_OnSystemTimeZoneChanged() {
    LogWithLocalTime(u"_OnSystemTimeZoneChanged");
    _RebaseClockWatch();
    m_bReloadMDays = m_bReloadAlarms = true;
    m_stLastAlarmCheck = GetLocalTimeToMinute();
    _ClearGarbageNotifications();
    _EmptyTimerTable();
    _InstallNotifications();
    _PostFirstEvaluations();
}

void CAlarmScheduler::_PostFirstEvaluations() {
    // A refused post would leave its list unread, and no timer set, until the
    // Clock's next edit: the list's retry reads it instead.
    if (!PostMessageW(m_hWnd, WM_ALARM_CHANGED, 0, 0)) _RetryListRead(TIMER_ID_ALARM_LIST_RETRY, true);
    if (!PostMessageW(m_hWnd, WM_MDAY_CHANGED, 0, 0)) _RetryListRead(TIMER_ID_MDAY_LIST_RETRY, true);
}

LRESULT CAlarmScheduler::OnDispatchPersistentTimerMessage(UINT, WPARAM wParam, LPARAM, bool&) {
    return _OnDispatchPersistentTimer(static_cast<DWORD>(wParam));
}

LRESULT CAlarmScheduler::OnSystemTimeChangedMessage(UINT, WPARAM, LPARAM, bool&) {
    _OnSystemTimeChanged();
    return 0;
}

LRESULT CAlarmScheduler::OnSystemTimeZoneChangedMessage(UINT, WPARAM, LPARAM, bool&) {
    _OnSystemTimeZoneChanged();
    return 0;
}

LRESULT CAlarmScheduler::OnAlarmChangedMessage(UINT, WPARAM wParam, LPARAM, bool&) {
    _OnAlarmChanged(wParam);
    return 0;
}

LRESULT CAlarmScheduler::OnMDayChangedMessage(UINT, WPARAM wParam, LPARAM, bool&) {
    _OnMDayChanged(wParam);
    return 0;
}

LRESULT CAlarmScheduler::OnPersistentTimerMessage(UINT, WPARAM wParam, LPARAM, bool&) {
    _OnPersistentTimer(static_cast<DWORD>(wParam));
    return 0;
}

LRESULT CAlarmScheduler::OnSetPersistentTimerMessage(UINT, WPARAM, LPARAM lParam, bool&) {
    const auto* pRequest = reinterpret_cast<const PersistentTimerRequest*>(lParam);
    if (pRequest != nullptr) _SetPersistentTimer(pRequest->dwTimerId, pRequest->hwndOwner, pRequest->pstTime);
    return 0;
}

LRESULT CAlarmScheduler::OnTimerMessage(UINT, WPARAM wParam, LPARAM, bool&) {
    const DWORD dwTimerId = static_cast<DWORD>(wParam);
    if (dwTimerId == TIMER_ID_ALARM_LIST_RETRY) {
        KillTimer(m_hWnd, dwTimerId);
        Trace(TraceLevel::AI, u"Reading the alarm list again");
        _WaitForNotifierQueue();
        _CheckAlarms();
        GetAlarmSettingList()->UpdateActiveAlarmFlag();
    } else if (dwTimerId == TIMER_ID_MDAY_LIST_RETRY) {
        KillTimer(m_hWnd, dwTimerId);
        Trace(TraceLevel::AI, u"Reading the memorial-day list again");
        _WaitForNotifierQueue();
        _CheckMDays();
    } else if (dwTimerId == TIMER_ID_WATCHES_RETRY) {
        _OnWatchesRetry();
    } else if (dwTimerId == TIMER_ID_CLOCK_CHECK) {
        _OnClockCheck();
    } else if (dwTimerId == TIMER_ID_CLOCK_MOVE_GRACE) {
        _OnClockMoveGrace();
    } else if (dwTimerId == TIMER_ID_FIRE_RETRY) {
        _OnFireRetry();
    } else {
        _OnTimerWatch(dwTimerId);
    }
    return 0;
}

void CAlarmScheduler::_RetryListRead(UINT_PTR idRetry, bool bReadFailed) {
    _RetryOnTimer(idRetry,
                  idRetry == TIMER_ID_ALARM_LIST_RETRY ? &m_dwAlarmReadFailingSince : &m_dwMDayReadFailingSince,
                  bReadFailed);
}

void CAlarmScheduler::_RetryOnTimer(UINT_PTR idRetry, DWORD* pdwFailingSince, bool bFailing) {
    // A scheduler without a window (a test's) keeps no timers.
    if (m_hWnd == nullptr) return;
    if (bFailing) {
        SetTimer(m_hWnd, idRetry, _RetryDelayMs(pdwFailingSince), nullptr);
    } else {
        KillTimer(m_hWnd, idRetry);
        *pdwFailingSince = 0;
    }
}

UINT CAlarmScheduler::_RetryDelayMs(DWORD* pdwRunStart) {
    const DWORD dwNow = GetTickCount();
    if (*pdwRunStart == 0) *pdwRunStart = dwNow != 0 ? dwNow : 1;
    return dwNow - *pdwRunStart < kRetrySoonForMs ? kRetrySoonMs : kRetryLaterMs;
}

// ---- window-shell glue ---------------------------------------------------------------

LRESULT CAlarmScheduler::OnActivate(UINT, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    if (m_bHibernate) m_bHibernate = false;
    SHHandleWMActivate(m_hWnd, wParam, lParam, &m_sai, 0);
    bHandled = false;
    return 0;
}

LRESULT CAlarmScheduler::OnSettingChange(UINT, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    SHHandleWMSettingChange(m_hWnd, wParam, lParam, &m_sai);
    bHandled = false;
    return 0;
}

LRESULT CAlarmScheduler::OnHibernate(UINT, WPARAM, LPARAM, bool&) {
    m_bHibernate = false;
    return 0;
}

LRESULT CAlarmScheduler::OnCopyData(UINT, WPARAM, LPARAM, bool&) { return 0; }
