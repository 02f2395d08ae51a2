// The scheduler's persistent timer table: set, move, remove and re-arm timers
// as the operating system's user notifications, and route a fired one to its
// owner window.
#include <new>

#include "app/Trace.h"
#include "scheduler/AlarmScheduler.h"
#include "scheduler/NotificationInfoReader.h"

namespace {

const WCHAR kTimerArgPrefix[] = QV_ARG_TIMER;

// How long after a timer's due time its watch waits for the start that
// dispatches it: well beyond the 2.5 s a start looks for the window and the
// retries of its post.
constexpr int64_t kWatchGraceMs = 10000;
// A timer the system refused is set again this long after the refusal, or
// dispatched after its time when that comes first: with no notification,
// nothing else would ever bring it to its owner.
constexpr int64_t kRefusedRetryMs = 60 * 1000;
// A watch waits at most a day at a time, then looks again: window timers count
// elapsed time, the due time is wall-clock time, and the two part when the
// clock is set.
constexpr int64_t kWatchLongestMs = 24LL * 60 * 60 * 1000;

// Logs the notification as the system now holds it.
void LogNotificationAsHeld(HANDLE hNotification) {
    CNotificationInfoReader reader;
    if (!reader.Allocate() || reader.Read(hNotification) != CNotificationInfoReader::Result::Read) return;
    const SYSTEMTIME& st = reader.Info()->pcent->stStartTime;
    Trace(TraceLevel::AI, u"::CeGetUserNotification() successed. User Notification %x is existed. : %d-%d-%d %d:%d:%d",
          TraceHandle(hNotification), st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

}  // namespace

void CAlarmScheduler::_SetPersistentTimer(DWORD dwTimerId, HWND hwndOwner, const SYSTEMTIME* pstTime) {
    auto it = m_mapTimers.find(dwTimerId);
    if (hwndOwner == nullptr) {
        if (it == m_mapTimers.end()) return;
        PersistentTimer* pTimer = it->second;
        if (pTimer->hNotification != nullptr) CeClearUserNotification(pTimer->hNotification);
        if (m_hWnd != nullptr) KillTimer(m_hWnd, dwTimerId);
        m_mapTimers.erase(it);
        delete pTimer;
        Trace(TraceLevel::AI, u"_SetPersistentTimer(%x): removed", dwTimerId);
        return;
    }
    if (pstTime == nullptr) return;
    PersistentTimer* pTimer;
    if (it != m_mapTimers.end()) {
        pTimer = it->second;
    } else {
        pTimer = new (std::nothrow) PersistentTimer{};
        if (pTimer == nullptr) {
            Trace(TraceLevel::AI, u"Memory full");
            return;
        }
        m_mapTimers[dwTimerId] = pTimer;
    }
    SYSTEMTIME stDue;
    if (pstTime->wYear != 0) {
        stDue = *pstTime;
        pTimer->dwRelSeconds = 0;
    } else {
        GetLocalTime(&stDue);
        stDue.wSecond = static_cast<WORD>(stDue.wSecond + pstTime->wSecond);
        stDue.wMinute = static_cast<WORD>(stDue.wMinute + pstTime->wMinute);
        stDue.wMilliseconds = 0;
        DWORD dwSeconds = static_cast<DWORD>(pstTime->wMinute) * 60 + pstTime->wSecond;
        pTimer->dwRelSeconds = dwSeconds != 0 ? dwSeconds : 1;
    }
    pTimer->dwTimerId = dwTimerId;
    pTimer->hwndOwner = hwndOwner;
    _SetCeTimerNotification(pTimer, stDue);
}

void CAlarmScheduler::_SetCeTimerNotification(PersistentTimer* pTimer, SYSTEMTIME stDue) {
    NormalizeSystemTime(stDue);
    if (pTimer->hNotification != nullptr && CompareSystemTimeToMinute(pTimer->stDueTime, stDue) == 0) {
        Trace(TraceLevel::AI, u"_SetCeTimerNotification(h=%x/id=%x): no difference, skipped",
              TraceHandle(pTimer->hNotification), pTimer->dwTimerId);
        _WatchTimer(pTimer);  // the clock may have moved since the watch was set
        return;
    }
    pTimer->stDueTime = stDue;

    WCHAR szArgs[32];
    StringCchPrintfW(szArgs, 32, u"%s%u", kTimerArgPrefix, pTimer->dwTimerId);
    std::u16string strApp = m_strModulePath;
    CE_NOTIFICATION_TRIGGER trigger{};
    trigger.dwSize = 52;
    trigger.dwType = CNT_TIME;
    trigger.dwEvent = 0;
    trigger.lpszApplication = strApp.data();
    trigger.lpszArguments = szArgs;
    trigger.stStartTime = stDue;
    trigger.stEndTime = stDue;

    const HANDLE hPending = pTimer->hNotification;
    HANDLE h = CeSetUserNotificationEx(hPending, &trigger, nullptr);
    if (h == nullptr && hPending != nullptr) h = CeSetUserNotificationEx(nullptr, &trigger, nullptr);
    // Both refused: a notification still pending at the old time would start
    // the program beside the one the watch sets later, every day from then on.
    // One the system used up cannot be cleared, which changes nothing.
    if (h == nullptr && hPending != nullptr && CeClearUserNotification(hPending))
        Trace(TraceLevel::AI, u"_SetCeTimerNotification(h=%x/id=%x): refused; the pending notification cleared",
              TraceHandle(hPending), pTimer->dwTimerId);
    pTimer->hNotification = h;
    _WatchTimer(pTimer);

    if (h == nullptr) {
        Trace(TraceLevel::AE, u"######### ERROR #########");
        Trace(TraceLevel::AE, u"CeSetUserNotificationEx() failed.");
        Trace(TraceLevel::AE, u"#########################");
        return;
    }
    SYSTEMTIME stNow;
    GetLocalTime(&stNow);
    Trace(TraceLevel::AI, u"%d-%d-%d %d:%d:%d", stNow.wYear, stNow.wMonth, stNow.wDay, stNow.wHour, stNow.wMinute,
          stNow.wSecond);
    Trace(TraceLevel::AI, u"_SetCeTimerNotification(h=%x/id=%x): %d-%d-%d %d:%d:%d", TraceHandle(h),
          pTimer->dwTimerId, stDue.wYear, stDue.wMonth, stDue.wDay, stDue.wHour, stDue.wMinute, stDue.wSecond);
    LogNotificationAsHeld(h);
}

void CAlarmScheduler::_ResetRelativeTimers() {
    Trace(TraceLevel::AI, u"_ResetRelativeTimers begins");
    SYSTEMTIME stNow;
    GetLocalTime(&stNow);
    stNow.wMilliseconds = 0;
    for (auto& entry : m_mapTimers) {
        PersistentTimer* pTimer = entry.second;
        if (pTimer->dwRelSeconds == 0 || pTimer->hNotification == nullptr) continue;
        SYSTEMTIME stDue = stNow;
        stDue.wMinute = static_cast<WORD>(stDue.wMinute + pTimer->dwRelSeconds / 60);
        stDue.wSecond = static_cast<WORD>(stDue.wSecond + pTimer->dwRelSeconds % 60);
        _SetCeTimerNotification(pTimer, stDue);
    }
    Trace(TraceLevel::AI, u"_ResetRelativeTimers finished");
}

LRESULT CAlarmScheduler::_OnDispatchPersistentTimer(DWORD dwTimerId) {
    auto it = m_mapTimers.find(dwTimerId);
    if (it == m_mapTimers.end()) {
        Trace(TraceLevel::AI, u"_OnDispatchPersistentTimer called with invalid id=%x", dwTimerId);
        return 0;
    }
    PersistentTimer* pTimer = it->second;
    // A start that did not come from the notification (another program, a
    // stray start) leaves it pending; forgetting its handle then would leave
    // it beside the next one for good. One the system used up cannot be
    // cleared, which changes nothing.
    if (pTimer->hNotification != nullptr && CeClearUserNotification(pTimer->hNotification))
        Trace(TraceLevel::AI, u"_OnDispatchPersistentTimer(%x): pending notification %x cleared", dwTimerId,
              TraceHandle(pTimer->hNotification));
    pTimer->hNotification = nullptr;
    if (m_hWnd == nullptr) {
        PostMessageW(pTimer->hwndOwner, WM_PERSISTENT_TIMER, pTimer->dwTimerId, 0);
        return 0;
    }
    KillTimer(m_hWnd, dwTimerId);
    // A refused post leaves the timer with nothing to bring it to its owner,
    // and an alarm timer with nothing to set the next one: the watch
    // dispatches it again shortly, until a post holds.
    if (!PostMessageW(pTimer->hwndOwner, WM_PERSISTENT_TIMER, pTimer->dwTimerId, 0))
        SetTimer(m_hWnd, dwTimerId, static_cast<UINT>(kWatchGraceMs), nullptr);
    return 0;
}

// Called after every setting of a timer, also one the system refused: with no
// notification to start the program, the watch is all that brings the timer
// to its owner, so one refused call costs no alert. A refused timer's watch
// comes a minute on, to set it again, or just after its time when that is
// sooner. A timer that fired is not watched: its dispatch ends the watch, and
// only a new setting starts one.
void CAlarmScheduler::_WatchTimer(const PersistentTimer* pTimer) {
    // A scheduler without a window (a test's) keeps no watches.
    if (m_hWnd == nullptr) return;
    SYSTEMTIME stNow;
    GetLocalTime(&stNow);
    int64_t llWaitMs = SecondsBetween(stNow, pTimer->stDueTime) * 1000 - stNow.wMilliseconds + kWatchGraceMs;
    if (llWaitMs < kWatchGraceMs) llWaitMs = kWatchGraceMs;
    if (pTimer->hNotification == nullptr && llWaitMs > kRefusedRetryMs) llWaitMs = kRefusedRetryMs;
    if (llWaitMs > kWatchLongestMs) llWaitMs = kWatchLongestMs;
    SetTimer(m_hWnd, pTimer->dwTimerId, static_cast<UINT>(llWaitMs), nullptr);
}

void CAlarmScheduler::_OnTimerWatch(DWORD dwTimerId) {
    KillTimer(m_hWnd, dwTimerId);
    auto it = m_mapTimers.find(dwTimerId);
    if (it == m_mapTimers.end()) return;
    PersistentTimer* pTimer = it->second;
    SYSTEMTIME stNow;
    GetLocalTime(&stNow);
    // Until its grace after the due time has passed by the wall clock, the
    // start may still come: look again then. A timer the system refused has
    // no start to come and is set again instead, which watches it anew.
    if (SecondsBetween(pTimer->stDueTime, stNow) * 1000 + stNow.wMilliseconds < kWatchGraceMs) {
        if (pTimer->hNotification != nullptr) {
            _WatchTimer(pTimer);
            return;
        }
        Trace(TraceLevel::AI, u"Persistent timer %x was refused; setting it again", dwTimerId);
        _SetCeTimerNotification(pTimer, pTimer->stDueTime);
        return;
    }
    const SYSTEMTIME& stDue = pTimer->stDueTime;
    Trace(TraceLevel::AI, u"Persistent timer %x due %d-%d-%d %d:%d:%d was not dispatched; dispatching it", dwTimerId,
          stDue.wYear, stDue.wMonth, stDue.wDay, stDue.wHour, stDue.wMinute, stDue.wSecond);
    _OnDispatchPersistentTimer(dwTimerId);
}
