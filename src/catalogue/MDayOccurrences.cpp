// The calendar of a memorial day: its occurrences one period apart, the
// notice time of each, and which occurrence is to be notified next given how
// far "LastNotified" says the notices have got.
//
// Every path ends in a decision: a step always moves the occurrence later in
// time or fails, so passing over gone occurrences stops at the present, and an
// entry whose day can never be reached again, or whose period is not one of
// the three, simply has no further occurrence.
#include "catalogue/MDaySettings.h"
#include "scheduler/PersistentTimer.h"

namespace {

constexpr DWORD kRepeatYearly = 0;
constexpr DWORD kRepeatMonthly = 1;
constexpr DWORD kRepeatWeekly = 2;
// The calendar reads the year as unsigned and every other field as signed.
constexpr DWORD kLargestYear = 0xFFFF;
constexpr DWORD kLargestField = 0x7FFF;

struct NotifiedMark {
    DWORD dwYear;
    DWORD dwMonth;
    DWORD dwDay;
};

NotifiedMark ReadNotifiedMark(DWORD dwLastNotified) {
    return {dwLastNotified >> 16, (dwLastNotified >> 8) & 0xFF, dwLastNotified & 0xFF};
}

// Adds to one field of a SYSTEMTIME; false when the sum would pass dwLargest.
bool AddToField(WORD& wField, DWORD dwAmount, DWORD dwLargest) {
    if (wField + dwAmount > dwLargest) return false;
    wField = static_cast<WORD>(wField + dwAmount);
    return true;
}

DWORD LeadDays(DWORD dwNotify) {
    switch (dwNotify) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 7;
    default: return 0;
    }
}

bool IsEarlier(const SYSTEMTIME& a, const SYSTEMTIME& b) { return CompareSystemTimeToMinute(a, b) < 0; }

}  // namespace

DWORD PackNotifiedDate(const SYSTEMTIME& stOccurrence) {
    return static_cast<DWORD>(stOccurrence.wYear) * 65536u + static_cast<DWORD>(stOccurrence.wMonth) * 256u +
           stOccurrence.wDay;
}

SYSTEMTIME MDaySetting::ApplyNotifyLead(const SYSTEMTIME& stOccurrence) const {
    SYSTEMTIME stNotice = stOccurrence;
    // A day reduced below 1 borrows from the month before.
    stNotice.wDay = static_cast<WORD>(stNotice.wDay - LeadDays(m_dwNotify));
    NormalizeSystemTime(stNotice);
    return stNotice;
}

bool MDaySetting::NextOccurrence(SYSTEMTIME* pstDate) const {
    // Stepping an undefined period would leave the date where it is: such an
    // entry has no occurrence after its first.
    if (m_dwRepeat != kRepeatYearly && m_dwRepeat != kRepeatMonthly && m_dwRepeat != kRepeatWeekly) return false;

    SYSTEMTIME stFrom = *pstDate;
    NormalizeSystemTime(stFrom);

    SYSTEMTIME stStep = *pstDate;
    bool bStepped = false;
    switch (m_dwRepeat) {
    case kRepeatYearly: bStepped = AddToField(stStep.wYear, 1, kLargestYear); break;
    case kRepeatMonthly: bStepped = AddToField(stStep.wMonth, 1, kLargestField); break;
    default: bStepped = AddToField(stStep.wDay, 7, kLargestField); break;
    }
    if (!bStepped) return false;

    const bool bOn29February = m_dwMonth == 2 && m_dwDay == 29;
    for (int i = 0;; ++i) {
        SYSTEMTIME stFit = stStep;
        NormalizeSystemTime(stFit);
        bool bAccept = false;
        bool bRetried = false;
        switch (m_dwRepeat) {
        case kRepeatYearly:
            bAccept = stFit.wMonth == m_dwMonth && stFit.wDay == m_dwDay;
            // A 29 February entry waits for the next leap year, however far:
            // 2096 is followed by 2104.
            if (!bAccept && bOn29February) bRetried = AddToField(stStep.wYear, 1, kLargestYear);
            break;
        case kRepeatMonthly:
            bAccept = stFit.wDay == m_dwDay;
            // No two months in a row lack the same day.
            if (!bAccept && i < 1) bRetried = AddToField(stStep.wMonth, 1, kLargestField);
            break;
        default: bAccept = true; break;
        }
        if (bAccept) {
            if (!IsEarlier(stFrom, stFit)) return false;
            *pstDate = stFit;
            return true;
        }
        if (!bRetried) return false;
    }
}

bool MDaySetting::GetNotifyTime(const SYSTEMTIME& stNow, SYSTEMTIME* pstOccurrence, SYSTEMTIME* pstNotice) {
    // A date or time that no SYSTEMTIME field can hold has no occurrence.
    if (m_dwHour > kLargestField || m_dwMinute > kLargestField) return false;
    SYSTEMTIME stOccurrence = {};
    stOccurrence.wHour = static_cast<WORD>(m_dwHour);
    stOccurrence.wMinute = static_cast<WORD>(m_dwMinute);

    const NotifiedMark mark = ReadNotifiedMark(m_dwLastNotified);
    if (mark.dwYear != 0) {
        // The marked occurrence was handled; the next one is due at its notice.
        stOccurrence.wYear = static_cast<WORD>(mark.dwYear);
        stOccurrence.wMonth = static_cast<WORD>(mark.dwMonth);
        stOccurrence.wDay = static_cast<WORD>(mark.dwDay);
        if (!NextOccurrence(&stOccurrence)) return false;
        // A date in year 0 cannot be marked: its packed value would read as
        // armed, and notifying it would lead back to the first occurrence.
        if (stOccurrence.wYear == 0) return false;
        *pstOccurrence = stOccurrence;
        *pstNotice = ApplyNotifyLead(stOccurrence);
        return true;
    }

    if (m_dwYear > kLargestYear || m_dwMonth > kLargestField || m_dwDay > kLargestField) return false;
    stOccurrence.wYear = static_cast<WORD>(m_dwYear);
    stOccurrence.wMonth = static_cast<WORD>(m_dwMonth);
    stOccurrence.wDay = static_cast<WORD>(m_dwDay);

    // A first occurrence in year 0 packs into a value that reads as armed;
    // once that occurrence has been handled the value means passed over, or
    // the entry would be notified again at every evaluation.
    const bool bArmed = mark.dwDay != 0 && m_dwLastNotified != PackNotifiedDate(stOccurrence);
    for (bool bFirst = true;; bFirst = false) {
        const SYSTEMTIME stNotice = ApplyNotifyLead(stOccurrence);
        *pstOccurrence = stOccurrence;
        *pstNotice = stNotice;
        if (!IsEarlier(stNotice, stNow)) {
            if (bFirst && !bArmed) {
                m_dwLastNotified = LASTNOTIFIED_ARMED;
                WriteLastNotified();
            }
            return true;
        }
        // The notice has gone: an armed first occurrence is due; any other is
        // passed over, and the mark records it at once.
        if (bFirst && bArmed) return true;
        m_dwLastNotified = PackNotifiedDate(stOccurrence);
        WriteLastNotified();
        if (!NextOccurrence(&stOccurrence)) return false;
    }
}

void MDaySetting::PassOverGoneNotices(const SYSTEMTIME& stNow) {
    // Every mark written here names a later occurrence than the one before,
    // and GetNotifyTime gives up when no later one exists, so this ends.
    for (;;) {
        SYSTEMTIME stOccurrence;
        SYSTEMTIME stNotice;
        if (!GetNotifyTime(stNow, &stOccurrence, &stNotice) || !IsEarlier(stNotice, stNow)) return;
        m_dwLastNotified = PackNotifiedDate(stOccurrence);
        WriteLastNotified();
    }
}
