/*
 * Reads memorial-day records from the registry, writes their notice mark back and owns the list
 * the scheduler walks. A load builds each record with usable defaults, gives it its subkey's
 * number and only then reads the stored values over those defaults. Evaluation later changes
 * m_dwLastNotified in memory and calls WriteLastNotified, so that a reload, which replaces every
 * record object, can find the mark again.
 */
#include "catalogue/MDaySettings.h"

#include "catalogue/SettingListLoader.h"
#include "catalogue/SettingValues.h"
#include "resources/ResourceText.h"
#include "resources/Resources.h"

namespace {

constexpr DWORD kFreshMDayID = 0x200000;

}  // namespace

// ---- MDaySetting ----------------------------------------------------------------------

MDaySetting::MDaySetting()
    : m_dwID(kFreshMDayID),
      m_strName(LoadResourceText(IDS_BIRTHDAY)),
      m_dwNotify(0),
      m_dwRepeat(0),
      m_dwYear(0),
      m_dwMonth(0),
      m_dwDay(0),
      m_dwHour(0),
      m_dwMinute(0),
      m_dwSoundProfile(0),
      m_dwVibrate(0),
      m_strRingTonePath(GetDefaultAlarmTone()),
      m_dwLastNotified(0) {
    // These stand in for values Load cannot read: an entry holding only Month 5 and Day 9 gets the
    // current year, hour and minute.
    SYSTEMTIME stNow;
    GetLocalTime(&stNow);
    m_dwYear = stNow.wYear;
    m_dwMonth = stNow.wMonth;
    m_dwDay = stNow.wDay;
    m_dwHour = stNow.wHour;
    m_dwMinute = stNow.wMinute;
}

bool MDaySetting::Load(LONG* plError) {
    HKEY hKey = nullptr;
    LONG lError = OpenSettingKey(QV_MDAY_ROOT_KEY, m_dwID, &hKey);
    if (plError != nullptr) *plError = lError;
    if (lError != ERROR_SUCCESS) return false;
    // lError is ERROR_SUCCESS here, which lets the readers note a refusal in it; the first one
    // sticks, and the loader then drops this record although the result is true.
    ReadStringSetting(hKey, u"Name", &m_strName, &lError);
    ReadDwordSetting(hKey, u"Notify", &m_dwNotify, &lError);
    ReadDwordSetting(hKey, u"Repeat", &m_dwRepeat, &lError);
    ReadDwordSetting(hKey, u"Sound Profile", &m_dwSoundProfile, &lError);
    ReadStringSetting(hKey, u"RingToneName", &m_strRingToneName, &lError);
    ReadStringSetting(hKey, u"RingTonePath", &m_strRingTonePath, &lError);
    ReadDwordSetting(hKey, u"Year", &m_dwYear, &lError);
    ReadDwordSetting(hKey, u"Month", &m_dwMonth, &lError);
    ReadDwordSetting(hKey, u"Day", &m_dwDay, &lError);
    ReadDwordSetting(hKey, u"Hour", &m_dwHour, &lError);
    ReadDwordSetting(hKey, u"Minute", &m_dwMinute, &lError);
    ReadDwordSetting(hKey, u"Vibrate", &m_dwVibrate, &lError);
    ReadDwordSetting(hKey, u"LastNotified", &m_dwLastNotified, &lError);
    RegCloseKey(hKey);
    if (plError != nullptr) *plError = lError;
    return true;
}

void MDaySetting::WriteLastNotified() const {
    HKEY hKey = nullptr;
    // Opening never creates the key, so an entry deleted meanwhile does not come back holding only
    // this value.
    if (OpenSettingKey(QV_MDAY_ROOT_KEY, m_dwID, &hKey) != ERROR_SUCCESS) return;
    RegSetValueExW(hKey, u"LastNotified", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_dwLastNotified),
                   sizeof m_dwLastNotified);
    RegCloseKey(hKey);
}

// ---- MDaySettingList ----------------------------------------------------------------

MDaySettingList::~MDaySettingList() { Clear(); }

LONG MDaySettingList::Load() { return LoadSettingRecords(QV_MDAY_ROOT_KEY, m_records); }

// A successful reload deletes the old records, so a pointer taken from GetAt must not be kept
// across it.
LONG MDaySettingList::Reload() { return ReloadSettingRecords(QV_MDAY_ROOT_KEY, m_records); }

void MDaySettingList::Clear() {
    for (MDaySetting* pSetting : m_records) delete pSetting;
    m_records.clear();
}

void MDaySettingList::Add(MDaySetting* pSetting) {
    if (pSetting != nullptr) m_records.push_back(pSetting);
}

MDaySettingList* GetMDaySettingList() {
    MDaySettingList*& pList = ProcessLocal<MDaySettingList>::Ref();
    if (pList == nullptr) pList = new MDaySettingList();
    return pList;
}
