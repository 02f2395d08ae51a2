// The alarms of the Clock application as the service holds them: one
// AlarmSetting per subkey of "Software\Harnova\Clock\Alarm", and the one
// process-wide AlarmSettingList that owns them in ascending order of number.
// The scheduler loads and evaluates the list (_CheckAlarms) and keeps the
// shell's next-alarm indicator from it; the notifier removes a dismissed
// one-shot alarm through Remove and re-reads a sounding alarm with
// AlarmSetting::Load on its own copy.
#pragma once

#include <string>
#include <vector>

#include "app/platform/Platform.h"
#include "catalogue/DefaultAlarmTone.h"

#define QV_ALARM_ROOT_KEY u"Software\\Harnova\\Clock\\Alarm"
#define QV_SHELL_ALARMS_KEY u"System\\State\\Shell\\Alarms"

// An alarm is due in its own minute and up to this many minutes after it.
constexpr int kAlarmLateMinutes = 5;

// One alarm. A plain value: copies share nothing, so a copy can travel to the
// notifier thread as the payload of WM_FIRE_ALARM.
class AlarmSetting {
public:
    // The defaults of a value that is missing: on, one-shot, snooze code 1,
    // ring-tone kind, 87.50 MHz, the default tone, the name "Alarm", and the
    // local hour and minute of this moment.
    AlarmSetting();

    // Fills the members from the subkey of m_dwID; a value that cannot be
    // read keeps what the member held. False when the subkey cannot be opened.
    // plError, when given, receives the error of that open, else the error of
    // the first value read the registry refused (IsRefusedRead), else
    // ERROR_SUCCESS.
    bool Load(LONG* plError = nullptr);

    DWORD m_dwID;  // the subkey's number, signed in its name, ordered unsigned
    std::u16string m_strName;
    DWORD m_dwUse;         // 0: off
    DWORD m_dwRepeat;      // 0: one-shot; else weekly on m_dwRepeatMask
    DWORD m_dwRepeatMask;  // bit n: weekday n (0 Sunday)
    DWORD m_dwHour;
    DWORD m_dwMinute;
    DWORD m_dwSnooze;        // snooze interval code
    DWORD m_dwSoundProfile;  // 0 ring tone, 1 FM radio, 2 vibrate, 3 system sound
    DWORD m_dwVibrate;
    DWORD m_dwRadioChannel;  // in 10 kHz
    std::u16string m_strRingToneName;
    std::u16string m_strRingTonePath;
};

// The alarms, owned, in ascending order of m_dwID after every Load.
//
// Sharing rule: one recursive lock guards the records. The scheduler thread
// loads, clears and evaluates the list, the notifier thread removes from it,
// and the "Next" callback checks it on a platform thread. Every member takes
// the lock for its own step; whoever reads records by index or through Find
// holds it, with a CAlarmListLock, for as long as it uses them, so a removal
// waits until an evaluation has finished with the records. Nothing that holds
// the lock waits for another thread: posting a message does not block, and a
// registry write only posts or starts a callback elsewhere.
class AlarmSettingList {
public:
    AlarmSettingList();
    ~AlarmSettingList();
    AlarmSettingList(const AlarmSettingList&) = delete;
    AlarmSettingList& operator=(const AlarmSettingList&) = delete;

    // Appends one record for every subkey that can be read, then sorts;
    // ERROR_SUCCESS, or the error of a failed read that appended nothing.
    LONG Load();
    // Reads the list afresh; a failed read keeps the list as it was. The
    // result as for Load.
    LONG Reload();
    void Clear();
    // Appends; the list takes ownership.
    void Add(AlarmSetting* pSetting);
    // The first record numbered dwID, or null. Hold the lock while using it.
    AlarmSetting* Find(DWORD dwID);
    // Deletes the alarm's registry key and then its record; false when there
    // is no such record or the key cannot be deleted (the record stays).
    bool Remove(DWORD dwID);
    // Deletes the alarm's key; on success adds 1 to "Changed" and flushes.
    // The registry's error code, ERROR_SUCCESS on success.
    LONG _DeleteRegRec(const AlarmSetting& setting);
    // True when some alarm is on, whatever its weekdays.
    bool HasActiveAlarm();
    // Keeps the shell's "Next" in step with HasActiveAlarm (NextAlarmIndicator.cpp).
    void UpdateActiveAlarmFlag();

    // Adds 1 to the root's "Changed" (missing counts as 0; wraps at 2^32).
    static void _IncrementChanged();

    // Indexed access for the evaluations; hold the lock across them.
    DWORD GetCount();
    AlarmSetting* GetAt(DWORD dwIndex);

    void Lock();
    void Unlock();

private:
    CRITICAL_SECTION m_cs;
    std::vector<AlarmSetting*> m_records;
};

// Holds the alarm list's lock for its lifetime.
class CAlarmListLock {
public:
    explicit CAlarmListLock(AlarmSettingList& list) : m_list(list) { m_list.Lock(); }
    ~CAlarmListLock() { m_list.Unlock(); }
    CAlarmListLock(const CAlarmListLock&) = delete;
    CAlarmListLock& operator=(const CAlarmListLock&) = delete;

private:
    AlarmSettingList& m_list;
};

// The process-wide alarm list, created empty on first use.
AlarmSettingList* GetAlarmSettingList();
