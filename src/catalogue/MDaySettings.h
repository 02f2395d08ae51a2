// The memorial days (anniversaries, birthdays) of the Clock application as the
// service holds them: one MDaySetting per subkey of
// "Software\Harnova\Clock\Memorial Day", and the one process-wide
// MDaySettingList that owns them in ascending order of number. Only the
// scheduler thread uses the list (_CheckMDays); the notifier gets copies as
// the payload of WM_FIRE_MDAY.
#pragma once

#include <string>
#include <vector>

#include "app/platform/Platform.h"
#include "catalogue/DefaultAlarmTone.h"

#define QV_MDAY_ROOT_KEY u"Software\\Harnova\\Clock\\Memorial Day"

// "LastNotified" below 65536 with a non-zero low byte: the first occurrence
// was seen while its notice still lay ahead, and is to be notified however
// late. 65536 or more: the packed date (year << 16 | month << 8 | day) of the
// last occurrence notified or passed over.
constexpr DWORD LASTNOTIFIED_ARMED = 1;

// The "LastNotified" mark of an occurrence: year << 16 | month << 8 | day.
DWORD PackNotifiedDate(const SYSTEMTIME& stOccurrence);

// One memorial day: a first date and time, a period, a notice lead, and how
// far its notices have got. A plain value; copies share nothing.
class MDaySetting {
public:
    // The defaults of a value that is missing: no notice, yearly, the default
    // tone, the name "Birthday", and the local date and time of this moment.
    MDaySetting();

    // Fills the members from the subkey of m_dwID; a value that cannot be
    // read keeps what the member held. False when the subkey cannot be opened.
    // plError, when given, receives the error of that open, else the error of
    // the first value read the registry refused (IsRefusedRead), else
    // ERROR_SUCCESS.
    bool Load(LONG* plError = nullptr);
    // Stores m_dwLastNotified as the entry's "LastNotified" when its key still
    // exists; nothing is flushed and "Changed" is not touched.
    void WriteLastNotified() const;

    // MDayOccurrences.cpp: the occurrence the entry is to be notified for next
    // and its notice time; may pass occurrences over (writing through). False
    // when the entry has no occurrence left.
    bool GetNotifyTime(const SYSTEMTIME& stNow, SYSTEMTIME* pstOccurrence, SYSTEMTIME* pstNotice);
    // After a late notice: marks as passed over (writing through) every
    // following occurrence whose notice is already earlier than stNow, so one
    // notice stands for the whole gap and the next one lies ahead (or now).
    void PassOverGoneNotices(const SYSTEMTIME& stNow);
    // Steps an occurrence one period on and fits it to the entry's day; false
    // when there is no such occurrence.
    bool NextOccurrence(SYSTEMTIME* pstDate) const;
    // The notice time of an occurrence: its date less the lead days.
    SYSTEMTIME ApplyNotifyLead(const SYSTEMTIME& stOccurrence) const;

    DWORD m_dwID;  // the subkey's number, signed in its name, ordered unsigned
    std::u16string m_strName;
    DWORD m_dwNotify;  // 0 none, 1 one day before, 2 three, 3 seven, else on the day
    DWORD m_dwRepeat;  // 0 yearly, 1 monthly, 2 weekly
    DWORD m_dwYear;
    DWORD m_dwMonth;
    DWORD m_dwDay;
    DWORD m_dwHour;
    DWORD m_dwMinute;
    DWORD m_dwSoundProfile;  // 0 ring tone, 1 vibrate, 2 system sound
    DWORD m_dwVibrate;
    std::u16string m_strRingToneName;
    std::u16string m_strRingTonePath;
    DWORD m_dwLastNotified;
};

// The memorial days, owned, in ascending order of m_dwID after every Load.
// Used on the scheduler thread only, so it needs no lock.
class MDaySettingList {
public:
    MDaySettingList() = default;
    ~MDaySettingList();
    MDaySettingList(const MDaySettingList&) = delete;
    MDaySettingList& operator=(const MDaySettingList&) = delete;

    // Appends one record for every subkey that can be read, then sorts;
    // ERROR_SUCCESS, or the error of a failed read that appended nothing.
    LONG Load();
    // Reads the list afresh; a failed read keeps the list as it was. The
    // result as for Load.
    LONG Reload();
    void Clear();
    // Appends; the list takes ownership.
    void Add(MDaySetting* pSetting);

    DWORD GetCount() const { return static_cast<DWORD>(m_records.size()); }
    MDaySetting* GetAt(DWORD dwIndex) const { return dwIndex < m_records.size() ? m_records[dwIndex] : nullptr; }

private:
    std::vector<MDaySetting*> m_records;
};

// The process-wide memorial-day list, created empty on first use.
MDaySettingList* GetMDaySettingList();
