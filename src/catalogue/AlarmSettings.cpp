/*
 * Reads alarm records from the registry, holds them in one process-wide list and deletes them from
 * both places. A record starts with usable defaults, and its Load then replaces the values the
 * registry yields. The list owns its records through raw pointers and guards them with one
 * critical section, which its methods enter again when they call each other. Removal goes to the
 * registry first and touches memory only once that has worked.
 */
#include "catalogue/AlarmSettings.h"

#include <algorithm>

#include "app/Trace.h"
#include "catalogue/SettingListLoader.h"
#include "catalogue/SettingValues.h"
#include "resources/ResourceText.h"
#include "resources/Resources.h"

namespace {

constexpr DWORD kFreshAlarmID = 0x100000;
constexpr DWORD kDefaultRadioChannel = 8750;

}  // namespace

// ---- AlarmSetting -------------------------------------------------------------------

AlarmSetting::AlarmSetting()
    : m_dwID(kFreshAlarmID),
      m_strName(LoadResourceText(IDS_ALARM)),
      m_dwUse(1),
      m_dwRepeat(0),
      m_dwRepeatMask(0),
      m_dwHour(0),
      m_dwMinute(0),
      m_dwSnooze(1),
      m_dwSoundProfile(0),
      m_dwVibrate(0),
      m_dwRadioChannel(kDefaultRadioChannel),
      m_strRingTonePath(GetDefaultAlarmTone()) {
    // One reading supplies both values, so the hour and minute belong to the same moment even when
    // the clock turns over.
    SYSTEMTIME stNow;
    GetLocalTime(&stNow);
    m_dwHour = stNow.wHour;
    m_dwMinute = stNow.wMinute;
}

// m_dwID must be set before the call, as it selects the subkey. Once that is open the result is
// true even if single values were refused, so a caller that needs to know passes plError.
bool AlarmSetting::Load(LONG* plError) {
    HKEY hKey = nullptr;
    LONG lError = OpenSettingKey(QV_ALARM_ROOT_KEY, m_dwID, &hKey);
    if (plError != nullptr) *plError = lError;
    if (lError != ERROR_SUCCESS) return false;
    ReadStringSetting(hKey, u"Name", &m_strName, &lError);
    ReadDwordSetting(hKey, u"Use", &m_dwUse, &lError);
    ReadDwordSetting(hKey, u"Repeat", &m_dwRepeat, &lError);
    ReadDwordSetting(hKey, u"RepeatMask", &m_dwRepeatMask, &lError);
    ReadDwordSetting(hKey, u"Snooze", &m_dwSnooze, &lError);
    ReadDwordSetting(hKey, u"Sound Profile", &m_dwSoundProfile, &lError);
    ReadDwordSetting(hKey, u"RadioChannel", &m_dwRadioChannel, &lError);
    ReadStringSetting(hKey, u"RingToneName", &m_strRingToneName, &lError);
    ReadStringSetting(hKey, u"RingTonePath", &m_strRingTonePath, &lError);
    ReadDwordSetting(hKey, u"Hour", &m_dwHour, &lError);
    ReadDwordSetting(hKey, u"Minute", &m_dwMinute, &lError);
    ReadDwordSetting(hKey, u"Vibrate", &m_dwVibrate, &lError);
    RegCloseKey(hKey);
    if (plError != nullptr) *plError = lError;
    return true;
}

// ---- AlarmSettingList ---------------------------------------------------------------

AlarmSettingList::AlarmSettingList() { InitializeCriticalSection(&m_cs); }

AlarmSettingList::~AlarmSettingList() {
    // Clear takes the lock, so it has to run before the critical section is deleted.
    Clear();
    DeleteCriticalSection(&m_cs);
}

void AlarmSettingList::Lock() { EnterCriticalSection(&m_cs); }

void AlarmSettingList::Unlock() { LeaveCriticalSection(&m_cs); }

LONG AlarmSettingList::Load() {
    CAlarmListLock lock(*this);
    return LoadSettingRecords(QV_ALARM_ROOT_KEY, m_records);
}

LONG AlarmSettingList::Reload() {
    CAlarmListLock lock(*this);
    return ReloadSettingRecords(QV_ALARM_ROOT_KEY, m_records);
}

void AlarmSettingList::Clear() {
    CAlarmListLock lock(*this);
    for (AlarmSetting* pSetting : m_records) delete pSetting;
    m_records.clear();
}

void AlarmSettingList::Add(AlarmSetting* pSetting) {
    if (pSetting == nullptr) return;
    CAlarmListLock lock(*this);
    m_records.push_back(pSetting);
}

AlarmSetting* AlarmSettingList::Find(DWORD dwID) {
    CAlarmListLock lock(*this);
    for (AlarmSetting* pSetting : m_records)
        if (pSetting->m_dwID == dwID) return pSetting;
    return nullptr;
}

bool AlarmSettingList::Remove(DWORD dwID) {
    CAlarmListLock lock(*this);
    // Find enters the lock a second time on this thread; the outer hold keeps pSetting valid until
    // it is erased.
    AlarmSetting* pSetting = Find(dwID);
    if (pSetting == nullptr) return false;
    // The key goes first: if the record were dropped and the key deletion then failed, the next
    // Load would bring the alarm back.
    const LONG lError = _DeleteRegRec(*pSetting);
    if (lError != ERROR_SUCCESS) {
        Trace(TraceLevel::AD, u"_DeleteRegRec() failed : %lu\r\n", static_cast<DWORD>(lError));
        return false;
    }
    m_records.erase(std::find(m_records.begin(), m_records.end(), pSetting));
    delete pSetting;
    return true;
}

LONG AlarmSettingList::_DeleteRegRec(const AlarmSetting& setting) {
    WCHAR szPath[MAX_PATH];
    if (!FormatSettingKeyPath(QV_ALARM_ROOT_KEY, setting.m_dwID, szPath, MAX_PATH)) return ERROR_INVALID_PARAMETER;
    const LONG lError = RegDeleteKeyW(HKEY_CURRENT_USER, szPath);
    if (lError == ERROR_SUCCESS) {
        // Counted before the flush, so that one flush covers both the deletion and the new count.
        _IncrementChanged();
        RegFlushKey(HKEY_CURRENT_USER);
    }
    return lError;
}

bool AlarmSettingList::HasActiveAlarm() {
    CAlarmListLock lock(*this);
    return std::any_of(m_records.begin(), m_records.end(),
                       [](const AlarmSetting* pSetting) { return pSetting->m_dwUse != 0; });
}

// Best effort: when the root key cannot be opened the count stays as it was, and the deletion that
// led here still reports success.
void AlarmSettingList::_IncrementChanged() {
    HKEY hRoot = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, QV_ALARM_ROOT_KEY, 0, KEY_ALL_ACCESS, &hRoot) != ERROR_SUCCESS) return;
    DWORD dwChanged = 0;
    ReadDwordSetting(hRoot, u"Changed", &dwChanged);
    ++dwChanged;
    RegSetValueExW(hRoot, u"Changed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwChanged), sizeof dwChanged);
    RegCloseKey(hRoot);
}

DWORD AlarmSettingList::GetCount() {
    CAlarmListLock lock(*this);
    return static_cast<DWORD>(m_records.size());
}

// An index names the same record only while the lock is held, since a removal moves later records
// down: with three records, removing index 0 turns index 2 into index 1.
AlarmSetting* AlarmSettingList::GetAt(DWORD dwIndex) {
    CAlarmListLock lock(*this);
    return dwIndex < m_records.size() ? m_records[dwIndex] : nullptr;
}

AlarmSettingList* GetAlarmSettingList() {
    // A reference to the stored pointer, not a copy: the assignment below fills the slot itself,
    // so later calls find the same list.
    AlarmSettingList*& pList = ProcessLocal<AlarmSettingList>::Ref();
    if (pList == nullptr) pList = new AlarmSettingList();
    return pList;
}
