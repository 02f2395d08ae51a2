// The alarm evaluation of the scheduler: which alarms are due now, and the
// minute the one alarm timer falls on next.
#include "catalogue/AlarmEvaluation.h"

#include <algorithm>
#include <new>

#include "app/Trace.h"
#include "catalogue/AlarmSettings.h"
#include "catalogue/SettingListLoader.h"
#include "scheduler/AlarmScheduler.h"
#include "scheduler/PersistentTimer.h"

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int kHalfDay = 720;
constexpr int kLateMinutes = kAlarmLateMinutes;

bool IsOnWeekday(const AlarmSetting& setting, WORD wDayOfWeek) {
    return wDayOfWeek < 7 && (setting.m_dwRepeatMask >> wDayOfWeek & 1u) != 0;
}

// With the previous evaluation in the alarm's minute on another day of the
// month: whether the alarm minute due now (nSinceNow, -5 to 0, from stNow) is a
// later one. It is not when that minute fell just before midnight and the
// previous evaluation was that very minute: the alarm rang then.
bool IsLaterThanLastCheck(int nSinceNow, const SYSTEMTIME& stNow, const SYSTEMTIME& stLast) {
    if (stNow.wHour * 60 + stNow.wMinute + nSinceNow >= 0) return true;
    SYSTEMTIME stYesterday = stNow;
    stYesterday.wDay = static_cast<WORD>(stYesterday.wDay - 1);
    NormalizeSystemTime(stYesterday);
    return stYesterday.wYear != stLast.wYear || stYesterday.wMonth != stLast.wMonth || stYesterday.wDay != stLast.wDay;
}

// The alarm's next minute strictly after stNow's, counted from midnight of
// stNow's day; -1 when it has none within the next eight days.
LONG NextAlarmMinute(const AlarmSetting& setting, const SYSTEMTIME& stNow) {
    const LONGLONG llNow = stNow.wHour * 60LL + stNow.wMinute;
    const LONGLONG llTimeOfDay = static_cast<LONGLONG>(setting.m_dwHour) * 60 + setting.m_dwMinute;
    LONGLONG llNext = -1;
    if (setting.m_dwRepeat != 0) {
        // j runs to 7 so that an alarm on today's weekday only, whose time today
        // has passed, gives the same weekday next week.
        for (int j = 0; j <= 7 && llNext < 0; ++j) {
            const WORD wDay = static_cast<WORD>((stNow.wDayOfWeek + j) % 7);
            const LONGLONG llCandidate = llTimeOfDay + static_cast<LONGLONG>(j) * kMinutesPerDay;
            if (IsOnWeekday(setting, wDay) && llCandidate > llNow) llNext = llCandidate;
        }
    } else {
        llNext = llTimeOfDay > llNow ? llTimeOfDay : llTimeOfDay + kMinutesPerDay;
    }
    // Only an hour or minute beyond the clock's range reaches past eight days.
    if (llNext > kLastNextAlarmMinute) return -1;
    return static_cast<LONG>(llNext);
}

}  // namespace

int _CalcAlarmMinDiff(DWORD dwHour, DWORD dwMinute, const SYSTEMTIME& st) {
    const DWORD dwAlarm = dwHour * 60u + dwMinute;
    const DWORD dwTime = st.wHour * 60u + st.wMinute;
    int nDiff = static_cast<int>(dwAlarm - dwTime);
    if (nDiff > kHalfDay)
        nDiff -= kMinutesPerDay;
    else if (nDiff < -kHalfDay)
        nDiff += kMinutesPerDay;
    return nDiff;
}

void CAlarmScheduler::_CheckAlarms() {
    AlarmSettingList& list = *GetAlarmSettingList();
    const auto TimingOf = [](const AlarmSetting& setting) {
        return KeptAlarmTiming{setting.m_dwID,         setting.m_dwUse,  setting.m_dwRepeat,
                               setting.m_dwRepeatMask, setting.m_dwHour, setting.m_dwMinute};
    };
    SYSTEMTIME stNow;
    {
        CAlarmListLock lock(list);
        bool bReadAfterUnread = false;
        if (m_bReloadAlarms) {
            if (ReloadForEvaluation(list, u"Alarm")) {
                m_bReloadAlarms = false;
                bReadAfterUnread = m_bAlarmListUnread;
            } else if (!m_bAlarmListUnread) {
                // The list kept is the one every evaluation until a read judges.
                m_bAlarmListUnread = true;
                m_stCheckBeforeUnread = m_stLastAlarmCheck;
                m_vecKeptTimings.clear();
                for (DWORD i = 0; i < list.GetCount(); ++i) m_vecKeptTimings.push_back(TimingOf(*list.GetAt(i)));
            }
        }
        stNow = GetLocalTimeToMinute();

        const DWORD dwCount = list.GetCount();
        for (DWORD i = 0; i < dwCount; ++i) {
            const AlarmSetting& setting = *list.GetAt(i);
            if (setting.m_dwUse == 0) continue;
            if (setting.m_dwRepeat != 0 && !IsOnWeekday(setting, stNow.wDayOfWeek)) continue;
            const bool bNewSinceUnread =
                bReadAfterUnread && std::find(m_vecKeptTimings.begin(), m_vecKeptTimings.end(), TimingOf(setting)) ==
                                        m_vecKeptTimings.end();
            const SYSTEMTIME& stLast = bNewSinceUnread ? m_stCheckBeforeUnread : m_stLastAlarmCheck;

            const int nSinceLast = _CalcAlarmMinDiff(setting.m_dwHour, setting.m_dwMinute, stLast);
            Trace(TraceLevel::AI, u"_CalcAlarmMinDiff(%d:%d, %d-%d-%d %d:%d:%d): diff=%d",
                  static_cast<int>(setting.m_dwHour), static_cast<int>(setting.m_dwMinute), stLast.wYear,
                  stLast.wMonth, stLast.wDay, stLast.wHour, stLast.wMinute, stLast.wSecond, nSinceLast);

            const int nSinceNow = _CalcAlarmMinDiff(setting.m_dwHour, setting.m_dwMinute, stNow);
            bool bCandidate =
                nSinceLast > 0 ||
                (nSinceLast == 0 && stNow.wDay != stLast.wDay && IsLaterThanLastCheck(nSinceNow, stNow, stLast)) ||
                (nSinceLast < 0 && static_cast<DWORD>(stNow.wHour) == setting.m_dwHour &&
                 static_cast<DWORD>(stNow.wMinute) == setting.m_dwMinute);
            // The alarm of the minute the system started the program for.
            if (!bCandidate && m_bAlarmTimerStart && nSinceLast == 0) {
                Trace(TraceLevel::AI, u"Started for the alarm timer: %d:%d counts as due",
                      static_cast<int>(setting.m_dwHour), static_cast<int>(setting.m_dwMinute));
                bCandidate = true;
            }
            if (!bCandidate) continue;

            // Past its late window while its list could not be read: say so.
            if (bNewSinceUnread && nSinceNow < -kLateMinutes)
                Trace(TraceLevel::AE, u"Alarm lost, its list could not be read in time: %s %d",
                      setting.m_strName.c_str(), static_cast<int>(setting.m_dwID));
            if (nSinceNow < -kLateMinutes || nSinceNow > 0) continue;

            Trace(TraceLevel::AI, u"Triggering alarm: diff=%d", nSinceNow);
            AlarmSetting* pCopy = new (std::nothrow) AlarmSetting(setting);
            if (pCopy == nullptr) continue;
            _PostFire(WM_FIRE_ALARM, reinterpret_cast<WPARAM>(pCopy));
        }
    }
    if (!m_bReloadAlarms && m_bAlarmListUnread) {
        m_bAlarmListUnread = false;
        m_vecKeptTimings.clear();
    }
    m_stLastAlarmCheck = stNow;
    m_bAlarmTimerStart = false;
    _SetNextAlarmTimer(stNow);
    _RetryListRead(TIMER_ID_ALARM_LIST_RETRY, m_bReloadAlarms);
}

void CAlarmScheduler::_SetNextAlarmTimer(const SYSTEMTIME& stNow) {
    AlarmSettingList& list = *GetAlarmSettingList();
    LONG lBest = -1;
    {
        CAlarmListLock lock(list);
        const DWORD dwCount = list.GetCount();
        for (DWORD i = 0; i < dwCount; ++i) {
            const AlarmSetting& setting = *list.GetAt(i);
            if (setting.m_dwUse == 0) continue;
            const LONG lNext = NextAlarmMinute(setting, stNow);
            if (lNext >= 0 && (lBest < 0 || lNext < lBest)) lBest = lNext;
        }
    }
    if (lBest < 0) {
        _SetPersistentTimer(TIMER_ID_ALARM, nullptr, nullptr);
        return;
    }
    // Midnight of today plus lBest minutes; the timer service normalises it.
    SYSTEMTIME stDue = stNow;
    stDue.wHour = 0;
    stDue.wMinute = static_cast<WORD>(lBest);
    stDue.wSecond = 0;
    stDue.wMilliseconds = 0;
    _SetPersistentTimer(TIMER_ID_ALARM, m_hWnd, &stDue);
}
