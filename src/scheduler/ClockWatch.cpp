// The scheduler's watch on the wall clock: a start that should tell of a clock
// or zone change can be lost, and the evaluations would then go on from a
// clock that is no longer there. Each minute a window timer, which counts
// elapsed time, compares how far the wall clock moved with the tick count; a
// move back that no start has announced within a grace is evaluated as a told
// clock change. A move forward is not: the pending timers it passed fall due
// at once and their evaluations go on from the new clock, and a device that
// slept moves its wall clock ahead of its tick count too. But the watches of
// the timers still ahead count elapsed time, and would come late by the whole
// move if their starts were lost: they are set again from the wall clock.
#include "scheduler/AlarmScheduler.h"

namespace {

constexpr UINT kClockCheckMs = 60 * 1000;
// Wall clock and tick count may part by this much in a minute without a move.
constexpr int64_t kClockMoveToleranceMs = 5000;
// Longer than a start takes to find the window (25 tries, 100 ms apart) and to
// post its message again a few times.
constexpr UINT kClockMoveGraceMs = 10 * 1000;

}  // namespace

void CAlarmScheduler::_StartClockWatch() {
    if (m_hWnd == nullptr) return;
    _RebaseClockWatch();
    SetTimer(m_hWnd, TIMER_ID_CLOCK_CHECK, kClockCheckMs, nullptr);
}

void CAlarmScheduler::_RebaseClockWatch() {
    GetLocalTime(&m_stClockBase);
    m_dwClockBaseTick = GetTickCount();
    if (!m_bClockMoveUnheard) return;
    m_bClockMoveUnheard = false;
    if (m_hWnd != nullptr) KillTimer(m_hWnd, TIMER_ID_CLOCK_MOVE_GRACE);
}

void CAlarmScheduler::_OnClockCheck() {
    // A move already seen waits for its grace; the base stays where it was.
    if (m_bClockMoveUnheard) return;
    SYSTEMTIME stNow;
    GetLocalTime(&stNow);
    const int64_t llWallMs = SecondsBetween(m_stClockBase, stNow) * 1000 + stNow.wMilliseconds -
                             m_stClockBase.wMilliseconds;
    const int64_t llTickMs = static_cast<DWORD>(GetTickCount() - m_dwClockBaseTick);
    if (llTickMs - llWallMs <= kClockMoveToleranceMs) {
        if (llWallMs - llTickMs > kClockMoveToleranceMs) _RewatchPendingTimers();
        _RebaseClockWatch();
        return;
    }
    m_bClockMoveUnheard = true;
    SetTimer(m_hWnd, TIMER_ID_CLOCK_MOVE_GRACE, kClockMoveGraceMs, nullptr);
}

void CAlarmScheduler::_OnClockMoveGrace() {
    KillTimer(m_hWnd, TIMER_ID_CLOCK_MOVE_GRACE);
    if (!m_bClockMoveUnheard) return;
    // The move came after the base was taken, at the earliest.
    _OnSystemTimeChanged(GetTickCount() - m_dwClockBaseTick);
}

void CAlarmScheduler::_RewatchPendingTimers() {
    // A timer without a notification is either dispatched (no watch) or
    // refused (watched each minute anyway).
    for (const auto& [dwTimerId, pTimer] : m_mapTimers)
        if (pTimer->hNotification != nullptr) _WatchTimer(pTimer);
}
