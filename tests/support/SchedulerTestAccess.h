// The tests' way into CAlarmScheduler: the evaluation and timer steps they
// drive one at a time, and the tables and flags they read or stage. Only the
// tests define it; the scheduler names it as its friend.
#pragma once

#include <map>
#include <string>

#include "scheduler/AlarmScheduler.h"

struct CAlarmSchedulerTestAccess {
    CAlarmScheduler& scheduler;

    void CheckAlarms() { scheduler._CheckAlarms(); }
    void CheckMDays() { scheduler._CheckMDays(); }
    void ResetMDayNotified() { scheduler._ResetMDayNotified(); }
    void SetPersistentTimer(DWORD dwTimerId, HWND hwndOwner, const SYSTEMTIME* pstTime) {
        scheduler._SetPersistentTimer(dwTimerId, hwndOwner, pstTime);
    }
    LRESULT OnDispatchPersistentTimer(DWORD dwTimerId) { return scheduler._OnDispatchPersistentTimer(dwTimerId); }
    void OnFireRetry() { scheduler._OnFireRetry(); }
    void OnSystemTimeChanged() { scheduler._OnSystemTimeChanged(); }
    void OnSystemTimeZoneChanged() { scheduler._OnSystemTimeZoneChanged(); }
    void ResetRelativeTimers() { scheduler._ResetRelativeTimers(); }

    std::map<DWORD, PersistentTimer*>& Timers() { return scheduler.m_mapTimers; }
    bool& ReloadAlarms() { return scheduler.m_bReloadAlarms; }
    bool& ReloadMDays() { return scheduler.m_bReloadMDays; }
    SYSTEMTIME& LastAlarmCheck() { return scheduler.m_stLastAlarmCheck; }
    std::u16string& ModulePath() { return scheduler.m_strModulePath; }
    DWORD& NotifierThreadId() { return scheduler.m_dwNotifierThreadId; }
    HANDLE& NotifierThread() { return scheduler.m_hNotifierThread; }
};

inline CAlarmSchedulerTestAccess Inside(CAlarmScheduler& scheduler) { return {scheduler}; }
