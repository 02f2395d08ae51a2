// The memorial-day evaluation of the scheduler: which entries are to be
// notified now, and the earliest coming notice for the one memorial-day timer.
#include <new>

#include "app/Trace.h"
#include "catalogue/MDaySettings.h"
#include "catalogue/SettingListLoader.h"
#include "scheduler/AlarmScheduler.h"

namespace {

// The occurrence an entry is to be notified for and its notice; false for an
// entry without a notice lead or without an occurrence to notify.
bool TakesPart(MDaySetting& setting, const SYSTEMTIME& stNow, SYSTEMTIME* pstOccurrence, SYSTEMTIME* pstNotice) {
    return setting.m_dwNotify != 0 && setting.GetNotifyTime(stNow, pstOccurrence, pstNotice);
}

}  // namespace

void CAlarmScheduler::_CheckMDays() {
    MDaySettingList& list = *GetMDaySettingList();
    if (m_bReloadMDays && ReloadForEvaluation(list, u"Memorial-day")) m_bReloadMDays = false;
    const SYSTEMTIME stNow = GetLocalTimeToMinute();

    const DWORD dwCount = list.GetCount();
    for (DWORD i = 0; i < dwCount; ++i) {
        MDaySetting& setting = *list.GetAt(i);
        SYSTEMTIME stOccurrence;
        SYSTEMTIME stNotice;
        if (!TakesPart(setting, stNow, &stOccurrence, &stNotice) || CompareSystemTimeToMinute(stNow, stNotice) < 0)
            continue;

        Trace(TraceLevel::AI, u"Triggering memorial day");
        // The copy is taken before the mark moves.
        MDaySetting* pCopy = new (std::nothrow) MDaySetting(setting);
        if (pCopy != nullptr) _PostFire(WM_FIRE_MDAY, reinterpret_cast<WPARAM>(pCopy));
        setting.m_dwLastNotified = PackNotifiedDate(stOccurrence);
        setting.WriteLastNotified();
        // A gap of many periods (the device off, the clock long unread) gets
        // this one late notice; the occurrences gone since are passed over,
        // or the timer would go to a notice long past and fire at once, over
        // and over, one identical bubble per period.
        setting.PassOverGoneNotices(stNow);
    }
    _SetNextMDayTimer(stNow);
    _RetryListRead(TIMER_ID_MDAY_LIST_RETRY, m_bReloadMDays);
}

void CAlarmScheduler::_SetNextMDayTimer(const SYSTEMTIME& stNow) {
    MDaySettingList& list = *GetMDaySettingList();
    bool bFound = false;
    SYSTEMTIME stEarliest = {};
    const DWORD dwCount = list.GetCount();
    for (DWORD i = 0; i < dwCount; ++i) {
        SYSTEMTIME stOccurrence;
        SYSTEMTIME stNotice;
        if (!TakesPart(*list.GetAt(i), stNow, &stOccurrence, &stNotice)) continue;
        if (!bFound || CompareSystemTimeToMinute(stNotice, stEarliest) < 0) {
            stEarliest = stNotice;
            bFound = true;
        }
    }
    if (!bFound) {
        _SetPersistentTimer(TIMER_ID_MDAY, nullptr, nullptr);
        return;
    }
    // An absolute local time, possibly already past; the timer service
    // normalises it.
    stEarliest.wSecond = 0;
    stEarliest.wMilliseconds = 0;
    _SetPersistentTimer(TIMER_ID_MDAY, m_hWnd, &stEarliest);
}

void CAlarmScheduler::_ResetMDayNotified() {
    MDaySettingList& list = *GetMDaySettingList();
    const DWORD dwCount = list.GetCount();
    for (DWORD i = 0; i < dwCount; ++i) {
        MDaySetting& setting = *list.GetAt(i);
        setting.m_dwLastNotified = 0;
        setting.WriteLastNotified();
    }
}
