// The life of one alarm alert on the notifier thread: the fire, the bubble
// with its Dismiss and Snooze soft keys, the sound and the action hook, the
// snooze timer with its count and limit, and the check that drops an alert
// whose alarm was changed meanwhile.
#include <string>

#include "app/Trace.h"
#include "catalogue/AlarmSettings.h"
#include "notifier/AlarmNotifier.h"
#include "resources/ResourceText.h"
#include "scheduler/AlarmScheduler.h"
#include "sound/AlarmSoundManager.h"
#include "sound/FmRadioDrvInterface.h"
#include "watchers/ActionHook.h"

namespace {

// The shell adds no sound of its own because _PlayAlarmSound does the ringing, and SHNF_HASMENU
// makes it take the soft keys from skm.hMenu.
constexpr DWORD kAlarmBubbleFlags = SHNF_FORCEMESSAGE | SHNF_DISPLAYON | SHNF_SILENT | SHNF_HASMENU | SHNF_TITLETIME;
constexpr DWORD kFmWarningBubbleFlags = SHNF_FORCEMESSAGE | SHNF_HASMENU;

// The alarm's sound profiles.
constexpr DWORD kProfileRing = 0;
constexpr DWORD kProfileFmRadio = 1;
constexpr DWORD kProfileVibrate = 2;
constexpr DWORD kProfileSystem = 3;

bool IsEarjackConnected() { return CFmRadioDrvInterface::GetInstance()->IsEarjackConnected() != FALSE; }

DWORD TurnDisplayOn() { return SetSystemPowerState(nullptr, POWER_STATE_ON, POWER_FORCE); }

// The text goes in as an argument and not as the format, so a percent sign in it is printed as it
// stands. Text longer than the buffer is cut and still terminated.
void CopyText(WCHAR* pszDest, size_t cchDest, const std::u16string& text) {
    StringCchPrintfW(pszDest, cchDest, u"%s", text.c_str());
}

}  // namespace

std::u16string FormatAlertTime(const SYSTEMTIME* pst) {
    WCHAR szTime[64];
    if (GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, TIME_NOSECONDS, pst, nullptr, szTime, 64) <= 0) return std::u16string();
    return szTime;
}

// Fills the whole record before the shell sees it, and starts the sound and the snooze timer only
// once the bubble was accepted. A failed add drops the record, so nothing rings without soft keys
// to answer it.
void CAlarmNotifier::OnFireAlarm(AlarmSetting* pSetting) {
    Trace(TraceLevel::AI, u"OnFireAlarm: %s %d", pSetting->m_strName.c_str(), static_cast<int>(pSetting->m_dwID));
    Trace(TraceLevel::AI, u"OnFireAlarm Start TickCount : %d", static_cast<int>(GetTickCount()));

    AlarmAlert* pAlert = _NewAlarmAlert(pSetting);
    // The setting is already released when this is null, so pSetting must not be touched or freed
    // here.
    if (pAlert == nullptr) return;
    _MakeAlarmHtml(pAlert);
    _MakeAlarmTitle(pAlert);

    SHNOTIFICATIONDATA& shnd = pAlert->shnd;
    const HINSTANCE hInstance = GetModuleHandleW(nullptr);
    shnd.npPriority = SHNP_INFORM;
    shnd.csDuration = 0xFFFFFFFF;
    shnd.hicon = LoadIconW(hInstance, MAKEINTRESOURCEW(IDI_ALARM_ALERT));
    shnd.grfFlags = kAlarmBubbleFlags;
    shnd.clsid = CLSID_AlarmNotification;
    shnd.hwndSink = m_hWnd;
    // The notification points into the record's own buffers, so the record must stay where it is
    // while shnd can be shown again. OnPersistentTimer reuses both texts as they were made at the
    // fire.
    shnd.pszHTML = pAlert->szHtml;
    shnd.pszTitle = pAlert->szTitle;
    shnd.lParam = 0;
    // LoadMenuW makes a separate menu for this alert, so taking Snooze out of it leaves the soft
    // keys of other alerts alone.
    shnd.skm.hMenu = LoadMenuW(hInstance, MAKEINTRESOURCEW(IDR_ALARM_MENU));
    if (pAlert->pSetting->m_dwSnooze == 0 && shnd.skm.hMenu != nullptr)
        RemoveMenu(shnd.skm.hMenu, IDM_ALARM_SNOOZE, MF_BYCOMMAND);

    DWORD dwResult = TurnDisplayOn();
    Trace(TraceLevel::AI, u"1. SetSystemPowerState(NULL, POWER_STATE_ON, POWER_FORCE); return %d",
          static_cast<int>(dwResult));

    const DWORD dwAlertId = shnd.dwID;
    if (SHNotificationAdd(&shnd) != 0) {
        Trace(TraceLevel::AI, u"SHNotificationAdd failed");
        _DeleteAlarmAlert(pAlert);
    } else {
        _PlayAlarmSound(pAlert);
        // The delay runs from the fire, not from the Snooze key, so an alert nobody answers comes
        // back too: with m_dwSnooze 3 the timer is set to 300 seconds from here.
        if (pAlert->pSetting->m_dwSnooze != 0) _SetSnoozeTimer(dwAlertId, pAlert);
    }

    dwResult = TurnDisplayOn();
    Trace(TraceLevel::AI, u"2. SetSystemPowerState(NULL, POWER_STATE_ON, POWER_FORCE); return %d",
          static_cast<int>(dwResult));
}

void CAlarmNotifier::_MakeAlarmHtml(AlarmAlert* pAlert) {
    const AlarmSetting& setting = *pAlert->pSetting;

    WCHAR szFmPart[128] = {0};
    if (setting.m_dwSoundProfile == kProfileFmRadio && IsEarjackConnected()) {
        WCHAR szFrequency[32];
        // The channel counts hundredths of a MHz: 8910 gives "89.10". The two-digit padding
        // matters for small remainders, since 10105 must read "101.05" and not "101.5".
        StringCchPrintfW(szFrequency, 32, u"%lu.%02lu", static_cast<DWORD>(setting.m_dwRadioChannel / 100),
                         static_cast<DWORD>(setting.m_dwRadioChannel % 100));
        const std::u16string strFmRadio = LoadResourceText(IDS_FMRADIO);
        StringCchPrintfW(szFmPart, 128, u"<p>%s: %s MHz</p>", strFmRadio.c_str(), szFrequency);
    }

    // The bubble shows the alarm's set time, not the moment it fired.
    SYSTEMTIME st;
    GetLocalTime(&st);
    st.wHour = static_cast<WORD>(setting.m_dwHour);
    st.wMinute = static_cast<WORD>(setting.m_dwMinute);
    const std::u16string strTime = FormatAlertTime(&st);

    const std::u16string strName = EscapeHtmlText(setting.m_strName);
    StringCchPrintfW(pAlert->szHtml, ALERT_HTML_CCH, u"<html><body><p>%s</p>%s<p><b>%s</b></p><body></html>",
                     strName.c_str(), szFmPart, strTime.c_str());
}

// Runs before _PlayAlarmSound, which may change the profile, so the title follows the profile the
// alarm fired with. An unknown profile leaves the id at 0 and the title empty.
void CAlarmNotifier::_MakeAlarmTitle(AlarmAlert* pAlert) {
    UINT uTitleId = 0;
    switch (pAlert->pSetting->m_dwSoundProfile) {
    case kProfileRing: uTitleId = IDS_RING; break;
    case kProfileFmRadio: uTitleId = IsEarjackConnected() ? IDS_FMRADIO : IDS_RING; break;
    case kProfileVibrate: uTitleId = IDS_VIBRATE; break;
    case kProfileSystem: uTitleId = IDS_SYSTEM; break;
    default: break;
    }
    CopyText(pAlert->szTitle, ALERT_TITLE_CCH, uTitleId != 0 ? LoadResourceText(uTitleId) : std::u16string());
}

// Turns the profile into a sound type and a string whose meaning depends on that type: a tone
// path, the channel's digits or the vibrate name. It runs at the fire and at each re-show, so the
// earphone is tested afresh as long as the profile is still FM radio.
void CAlarmNotifier::_PlayAlarmSound(AlarmAlert* pAlert) {
    AlarmSetting& setting = *pAlert->pSetting;
    const DWORD dwAlertId = pAlert->shnd.dwID;
    UINT uSoundType;
    std::u16string strSound;
    bool bFmRadioUnavailable = false;

    switch (setting.m_dwSoundProfile) {
    case kProfileRing:
        uSoundType = SOUND_RING;
        strSound = setting.m_strRingTonePath;
        break;
    case kProfileFmRadio:
        if (IsEarjackConnected()) {
            WCHAR szChannel[16];
            // The sound manager gets the channel as bare digits, 8910 as "8910"; the decimal point
            // is only for the bubble.
            StringCchPrintfW(szChannel, 16, u"%lu", static_cast<DWORD>(setting.m_dwRadioChannel));
            uSoundType = SOUND_FMRADIO;
            strSound = szChannel;
        } else {
            // Without an earphone the radio cannot sound: this alert plays the
            // default tone from now on, also at every later re-show.
            uSoundType = SOUND_SYSTEM;
            strSound = GetDefaultAlarmTone();
            // Only the setting held by this alert changes; nothing is saved here.
            // _IsAlarmSettingChanged compares neither of these two fields, so the switch does not
            // make the alert look edited.
            setting.m_dwSoundProfile = kProfileSystem;
            setting.m_strRingTonePath = strSound;
            bFmRadioUnavailable = true;
        }
        break;
    case kProfileVibrate:
        uSoundType = SOUND_VIBRATE;
        strSound = SOUND_NAME_VIBRATE;
        break;
    case kProfileSystem:
        uSoundType = SOUND_SYSTEM;
        strSound = setting.m_strRingTonePath;
        break;
    default:
        uSoundType = static_cast<UINT>(-1);
        Trace(TraceLevel::AE, u"dwSp = %d", -1);
        break;
    }

    _StartAlertSound(uSoundType, strSound, dwAlertId);
    // Shown at most once for an alert, because the profile is no longer FM radio at the next
    // re-show.
    if (bFmRadioUnavailable) _ShowFmRadioWarning();
}

void CAlarmNotifier::_StartAlertSound(UINT uSoundType, const std::u16string& strSound, DWORD dwAlertId) {
    CAlarmSoundManager* pSound = CAlarmSoundManager::GetInstance();
    // A sound already playing or paused belongs to another alert, which the
    // hook keeps watching.
    if (pSound->GetStatus() == STATUS_STOPPED)
        CActionHook::GetInstance()->Start(m_hWnd, WM_NOTIFY_USER_ACTION, dwAlertId);
    // Play must come after the status test above: once it has started a sound the status is no
    // longer stopped, and the hook would not be started for this alert.
    pSound->Play(uSoundType, strSound.c_str(), m_hWnd, dwAlertId);
}

void CAlarmNotifier::_ShowFmRadioWarning() {
    const std::u16string strHtml = LoadResourceText(IDS_FMWARNING_HTML);
    const std::u16string strTitle = LoadResourceText(IDS_FMRADIO);
    const HINSTANCE hInstance = GetModuleHandleW(nullptr);

    // A new number for each warning keeps the ids of several open warnings apart; OnFmWarningOk
    // gets this id back and uses it to release the right icon and menu.
    ++m_dwAlertSeq;
    SHNOTIFICATIONDATA shnd{};
    shnd.cbStruct = sizeof(SHNOTIFICATIONDATA);
    shnd.dwID = m_dwAlertSeq | ALERT_ID_FMWARNING;
    shnd.npPriority = SHNP_INFORM;
    shnd.csDuration = 0xFFFFFFFF;
    shnd.hicon = LoadIconW(hInstance, MAKEINTRESOURCEW(IDI_FMWARNING_ALERT));
    shnd.grfFlags = kFmWarningBubbleFlags;
    shnd.clsid = CLSID_FmWarningNotification;
    shnd.hwndSink = m_hWnd;
    shnd.pszHTML = strHtml.c_str();
    shnd.pszTitle = strTitle.c_str();
    shnd.skm.hMenu = LoadMenuW(hInstance, MAKEINTRESOURCEW(IDR_FMWARNING_MENU));
    // Registered before the add, so the failure path can release the icon and menu through the
    // same id as the OK key does.
    _KeepFmWarning(shnd.dwID, shnd.hicon, shnd.skm.hMenu);
    if (SHNotificationAdd(&shnd) != 0) {
        Trace(TraceLevel::AI, u"SHNotificationAdd failed");
        _ReleaseFmWarning(shnd.dwID);  // no bubble shows them
    }
}

void CAlarmNotifier::_SetSnoozeTimer(DWORD dwAlertId, AlarmAlert* pAlert) {
    Trace(TraceLevel::AI, u">>>>> %s", u"CAlarmNotifier::_SetSnoozeTimer");
    if (pAlert->pSetting->m_dwSnooze == 0) {
        Trace(TraceLevel::AE, u"Oops!, It's not snooze alarm");
        return;
    }
    const DWORD dwSeconds = _GetSnoozeSeconds(pAlert->pSetting->m_dwSnooze);

    // A zero year makes the time a delay from now.
    SYSTEMTIME stDelay{};
    // 420 seconds become 7 minutes and 0 seconds.
    stDelay.wMinute = static_cast<WORD>(dwSeconds / 60);
    stDelay.wSecond = static_cast<WORD>(dwSeconds % 60);
    PersistentTimerRequest request{};
    // The alert id travels inside the timer id, and OnPersistentTimer masks it out again to find
    // the record.
    request.dwTimerId = dwAlertId | TIMER_ID_SNOOZE;
    request.hwndOwner = m_hWnd;
    request.pstTime = &stDelay;

    CAlarmScheduler* pScheduler = g_pAlarmScheduler();
    // SendMessageW returns only after the scheduler's window has handled the request, which is why
    // request and stDelay can live on this stack; a posted message would outlive them. Without a
    // scheduler no timer is set and the alert does not return.
    if (pScheduler != nullptr)
        SendMessageW(pScheduler->m_hWnd, WM_SET_PERSISTENT_TIMER, 0, reinterpret_cast<LPARAM>(&request));
    Trace(TraceLevel::AI, u"<<<<< %s", u"CAlarmNotifier::_SetSnoozeTimer");
}

// The setting holds a choice, not a number of minutes: 1 to 5 stand for 1, 3, 5, 7 and 10 minutes,
// so 2 gives 180 seconds.
DWORD CAlarmNotifier::_GetSnoozeSeconds(DWORD dwSnooze) {
    switch (dwSnooze) {
    case 1: return 60;
    case 2: return 180;
    case 3: return 300;
    case 4: return 420;
    case 5: return 600;
    default: return 0;
    }
}

LRESULT CAlarmNotifier::OnPersistentTimer(UINT, WPARAM wParam, LPARAM, bool&) {
    const DWORD dwTimerId = static_cast<DWORD>(wParam);
    Trace(TraceLevel::AI, u"PersTimer/Snooze(%x)", dwTimerId);

    const DWORD dwAlertId = dwTimerId & TIMER_ID_MASK;
    AlarmAlert* pAlert = _FindAlarmAlert(dwAlertId);
    // Also reached in normal use: dismissing an alert deletes its record but leaves the pending
    // timer, which then expires with nothing to show.
    if (pAlert == nullptr) {
        Trace(TraceLevel::AI, u"Something wrong! OnPersistentTimer called with unknown ID");
        return 0;
    }
    // An alarm edited or deleted since the fire ends here, and as no new timer is set the alert
    // does not come back.
    if (_IsAlarmSettingChanged(pAlert)) {
        Trace(TraceLevel::AI, u"Alarm settings changed, notification removed");
        _DeleteAlarmAlert(pAlert);
        return 0;
    }

    DWORD dwResult = TurnDisplayOn();
    Trace(TraceLevel::AI, u"3. SetSystemPowerState(NULL, POWzER_STATE_ON, POWER_FORCE); return %d",
          static_cast<int>(dwResult));

    // The count is 0 at the fire and goes up at each expiry. The fifth return loses its Snooze key
    // and sets no further timer, so with m_dwSnooze 2 the alert shows at about 0, 3, 6, 9, 12 and
    // 15 minutes.
    ++pAlert->nSnoozeCount;
    if (pAlert->nSnoozeCount == MAX_SNOOZE_COUNT && pAlert->shnd.skm.hMenu != nullptr)
        RemoveMenu(pAlert->shnd.skm.hMenu, IDM_ALARM_SNOOZE, MF_BYCOMMAND);
    Trace(TraceLevel::AI, u"nSnoozeCount = %d", pAlert->nSnoozeCount);

    if (SHNotificationAdd(&pAlert->shnd) != 0) {
        Trace(TraceLevel::AI, u"SHNotificationAdd failed");
        _DeleteAlarmAlert(pAlert);
    } else {
        _PlayAlarmSound(pAlert);
        if (pAlert->pSetting->m_dwSnooze != 0 && pAlert->nSnoozeCount < MAX_SNOOZE_COUNT)
            _SetSnoozeTimer(dwAlertId, pAlert);
    }

    dwResult = TurnDisplayOn();
    Trace(TraceLevel::AI, u"4. SetSystemPowerState(NULL, POWER_STATE_ON, POWER_FORCE); return %d",
          static_cast<int>(dwResult));
    return 0;
}

LRESULT CAlarmNotifier::OnAlarmCommand(WORD, WORD wID, LPARAM lParam, bool&) {
    const DWORD dwAlertId = static_cast<DWORD>(lParam);
    AlarmAlert* pAlert = _FindAlarmAlert(dwAlertId);
    if (pAlert == nullptr) {
        Trace(TraceLevel::AI, u"Something wrong! OnAlarmCommand called with unknown ID");
        return 0;
    }
    // Checked before the key is acted on, so dismissing an old bubble cannot remove a one-shot
    // alarm that was meanwhile set to a new time.
    if (_IsAlarmSettingChanged(pAlert)) {
        Trace(TraceLevel::AI, u"Alarm settings changed, notification removed");
        _DeleteAlarmAlert(pAlert);
        return 0;
    }

    if (wID == IDM_ALARM_DISMISS) {
        // A one-shot alarm is done once dismissed. Remove serialises itself
        // with the scheduler thread's evaluation through the list's lock.
        if (pAlert->pSetting->m_dwRepeat == 0) GetAlarmSettingList()->Remove(pAlert->pSetting->m_dwID);
        _StopActionHookFor(dwAlertId);
        CAlarmSoundManager::GetInstance()->Stop();
        // Deleted last, because the steps before still read the record; pAlert is invalid from
        // here on.
        _DeleteAlarmAlert(pAlert);
    } else if (wID == IDM_ALARM_SNOOZE && pAlert->pSetting->m_dwSnooze != 0) {
        // Snooze leaves the record in its table, since the timer's expiry needs it to show the
        // bubble again.
        _StopActionHookFor(dwAlertId);
        CAlarmSoundManager::GetInstance()->Stop();
        Trace(TraceLevel::AI, u"m_dwSnooze : %d, nSnoozeCount : %d", static_cast<int>(pAlert->pSetting->m_dwSnooze),
              pAlert->nSnoozeCount);
        // The timer armed at the fire or the last expiry brings the alert back.
        if (pAlert->nSnoozeCount < MAX_SNOOZE_COUNT) SHNotificationRemove(&CLSID_AlarmNotification, dwAlertId);
    }
    return 0;
}

// Reloads a copy, so the held setting stays as it fired, and counts a failed load as a change.
// Only the fields on use, repeat, time and snooze are compared: a new name or tone does not drop
// the alert.
bool CAlarmNotifier::_IsAlarmSettingChanged(const AlarmAlert* pAlert) {
    const AlarmSetting& held = *pAlert->pSetting;
    AlarmSetting stored = held;
    if (!stored.Load()) return true;
    return stored.m_dwUse != held.m_dwUse || stored.m_dwRepeat != held.m_dwRepeat ||
           stored.m_dwRepeatMask != held.m_dwRepeatMask || stored.m_dwHour != held.m_dwHour ||
           stored.m_dwMinute != held.m_dwMinute || stored.m_dwSnooze != held.m_dwSnooze;
}
