// A memorial day's alert on the notifier thread: the bubble with the entry's
// name, its stored date and time and one OK soft key, and the entry's tone.
// No snooze, no timer, no check for changed settings.
#include <string>

#include "app/Trace.h"
#include "catalogue/AlarmSettings.h"
#include "catalogue/MDaySettings.h"
#include "notifier/AlarmNotifier.h"
#include "resources/ResourceText.h"
#include "sound/AlarmSoundManager.h"
#include "watchers/ActionHook.h"

namespace {

// SHNF_SILENT keeps the shell from sounding the bubble, because _PlayMDaySound starts the entry's
// own tone; SHNF_HASMENU makes the shell use the menu set in skm.
constexpr DWORD kMDayBubbleFlags = SHNF_FORCEMESSAGE | SHNF_DISPLAYON | SHNF_SILENT | SHNF_HASMENU | SHNF_TITLETIME;

// The memorial day's sound profiles (no FM radio; vibration is 1).
constexpr DWORD kProfileRing = 0;
constexpr DWORD kProfileVibrate = 1;
constexpr DWORD kProfileSystem = 2;

// The operator and IMEI countries whose phones call the notice a memorable day.
constexpr DWORD kOperatorMemorable = 2;
constexpr DWORD kImeiCountryMemorableA = 31;
constexpr DWORD kImeiCountryMemorableB = 32;

// Both values must match: operator 2 with country 31 gives the fixed text, while operator 2 with
// country 0 gives the string-table title.
std::u16string MDayTitle() {
    if (GetOperatorCode() == kOperatorMemorable) {
        const DWORD dwCountry = GetImeiCountry();
        if (dwCountry == kImeiCountryMemorableA || dwCountry == kImeiCountryMemorableB) return u"Memorable day";
    }
    return LoadResourceText(IDS_MEMORIAL_DAY);
}

}  // namespace

std::u16string FormatAlertDate(const SYSTEMTIME* pst, DWORD dwFlags) {
    WCHAR szDate[64];
    // The count returned includes the terminating null; 0 means failure, as for 30 February, and
    // yields an empty string.
    if (GetDateFormatW(LOCALE_SYSTEM_DEFAULT, dwFlags, pst, nullptr, szDate, 64) <= 0) return std::u16string();
    return szDate;
}

// A missing or unreadable value gives 0, which equals neither memorable country, so MDayTitle
// falls back to the string table.
DWORD GetImeiCountry() {
    DWORD dwCountry = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Harnova\\Phone", u"IMEICountry", &dwCountry)))
        return 0;
    return dwCountry;
}

void CAlarmNotifier::OnFireMDay(MDaySetting* pSetting) {
    Trace(TraceLevel::AI, u"OnFireMDay: %s %d", pSetting->m_strName.c_str(), static_cast<int>(pSetting->m_dwID));

    // The record owns pSetting from this call on. On null the copy has already been released, so
    // it must not be deleted or read again here.
    MDayAlert* pAlert = _NewMDayAlert(pSetting);
    if (pAlert == nullptr) return;
    _MakeMDayHtml(pAlert);
    // Kept in a local because pszTitle points into its buffer until SHNotificationAdd has
    // returned.
    const std::u16string strTitle = MDayTitle();

    SHNOTIFICATIONDATA& shnd = pAlert->shnd;
    const HINSTANCE hInstance = GetModuleHandleW(nullptr);
    shnd.npPriority = SHNP_INFORM;
    shnd.csDuration = 0xFFFFFFFF;
    shnd.hicon = LoadIconW(hInstance, MAKEINTRESOURCEW(IDI_MDAY_ALERT));
    shnd.grfFlags = kMDayBubbleFlags;
    shnd.clsid = CLSID_MDayNotification;
    shnd.hwndSink = m_hWnd;
    shnd.pszHTML = pAlert->szHtml;
    shnd.pszTitle = strTitle.c_str();
    shnd.lParam = 0;
    shnd.skm.hMenu = LoadMenuW(hInstance, MAKEINTRESOURCEW(IDR_MDAY_MENU));

    const DWORD dwResult = SetSystemPowerState(nullptr, POWER_STATE_ON, POWER_FORCE);
    Trace(TraceLevel::AI, u"5. SetSystemPowerState(NULL, POWER_STATE_ON, POWER_FORCE); return %d",
          static_cast<int>(dwResult));

    const LRESULT lResult = SHNotificationAdd(&shnd);
    // The title text is the shell's from here on; the record keeps no pointer to it.
    shnd.pszTitle = nullptr;
    // A refused bubble can send no OK, so the record goes now and no tone is started.
    if (lResult != 0) {
        Trace(TraceLevel::AI, u"SHNotificationAdd failed");
        // shnd refers into the record, so neither it nor pAlert may be used after this.
        _DeleteMDayAlert(pAlert);
        return;
    }
    _PlayMDaySound(pAlert);
}

void CAlarmNotifier::_MakeMDayHtml(MDayAlert* pAlert) {
    const MDaySetting& setting = *pAlert->pSetting;
    // The entry's own stored date, its year included.
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(setting.m_dwYear);
    st.wMonth = static_cast<WORD>(setting.m_dwMonth);
    // The weekday can stay 0, as GetDateFormatW works it out from the date and ignores this field.
    st.wDayOfWeek = 0;
    st.wDay = static_cast<WORD>(setting.m_dwDay);
    st.wHour = static_cast<WORD>(setting.m_dwHour);
    st.wMinute = static_cast<WORD>(setting.m_dwMinute);
    const std::u16string strDate = FormatAlertDate(&st, DATE_LONGDATE);
    const std::u16string strTime = FormatAlertTime(&st);
    const std::u16string strName = EscapeHtmlText(setting.m_strName);
    // Text beyond ALERT_HTML_CCH is cut and still terminated, so a very long name can push out the
    // date and time.
    StringCchPrintfW(pAlert->szHtml, ALERT_HTML_CCH, u"<html><body><p>%s</p><p><b>%s %s</b></p><body></html>",
                     strName.c_str(), strDate.c_str(), strTime.c_str());
}

void CAlarmNotifier::_PlayMDaySound(MDayAlert* pAlert) {
    const MDaySetting& setting = *pAlert->pSetting;
    const DWORD dwAlertId = pAlert->shnd.dwID;
    UINT uSoundType;
    std::u16string strSound;
    switch (setting.m_dwSoundProfile) {
    case kProfileRing:
        uSoundType = SOUND_RING;
        strSound = setting.m_strRingTonePath;
        break;
    case kProfileVibrate:
        uSoundType = SOUND_VIBRATE;
        strSound = SOUND_NAME_VIBRATE;
        break;
    // Ring and system take the same stored path and differ only in the sound type passed on.
    case kProfileSystem:
        uSoundType = SOUND_SYSTEM;
        strSound = setting.m_strRingTonePath;
        break;
    default:
        uSoundType = static_cast<UINT>(-1);
        break;
    }
    _StartAlertSound(uSoundType, strSound, dwAlertId);
}

// lParam carries the alert id that OnFireMDay's record was given. The item id is ignored, since
// the menu has one key. A second OK for the same alert finds no record and returns before it can
// stop a sound that belongs to another alert.
LRESULT CAlarmNotifier::OnMDayCommand(WORD, WORD, LPARAM lParam, bool&) {
    const DWORD dwAlertId = static_cast<DWORD>(lParam);
    MDayAlert* pAlert = _FindMDayAlert(dwAlertId);
    if (pAlert == nullptr) {
        Trace(TraceLevel::AI, u"Memorial Day : Something wrong! OnMDayCommand called with unknown ID");
        return 0;
    }
    _StopActionHookFor(dwAlertId);
    CAlarmSoundManager::GetInstance()->Stop();
    _DeleteMDayAlert(pAlert);
    return 0;
}
