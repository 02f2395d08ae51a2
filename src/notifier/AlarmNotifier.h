// CAlarmNotifier: the hidden window of the notifier thread, where everything
// about a showing alert arrives: the fire messages (taken off the thread's
// queue by FilterThreadMessage before dispatch), the bubbles' soft keys and
// events, the snooze timers, the call state, the action hook, the sound
// manager's stop notice and the power-event thread. It keeps every alert that
// is still alive in one of two tables, keyed by alert id. Touched by no other
// thread.
#pragma once

#include <map>

#include "app/Messages.h"
#include "app/platform/Platform.h"
#include "framework/MessageLoop.h"
#include "framework/Window.h"
#include "notifier/AlertRecords.h"
#include "resources/Resources.h"
#include "watchers/PowerEventThread.h"

class CAlarmNotifier : public CWindowImpl<CAlarmNotifier>, public CMessageFilter {
public:
    CAlarmNotifier();
    // Releases the records still in the tables and the FM-radio warnings'
    // icons and menus; their bubbles and sound stay.
    ~CAlarmNotifier() override;

    static const CWindowClassInfo& GetWndClassInfo();
    HWND CreateNotifierWindow();

    bool FilterThreadMessage(const MSG& msg) override;

    QV_BEGIN_MSG_MAP()
    QV_MESSAGE_HANDLER(WM_CREATE, OnCreate)
    QV_MESSAGE_HANDLER(WM_PERSISTENT_TIMER, OnPersistentTimer)
    QV_MESSAGE_HANDLER(WM_PHONE_STATE_CHANGED, OnPhoneStateChanged)
    QV_MESSAGE_HANDLER(WM_NOTIFY_USER_ACTION, OnNotifyUserAction)
    QV_MESSAGE_HANDLER(WM_NOTIFY_SOUND_STOP, OnNotifySoundStop)
    QV_MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    QV_MESSAGE_HANDLER(WM_NOTIFY_POWER_OFF, OnPowerOff)
    QV_COMMAND_ID_HANDLER(IDM_ALARM_DISMISS, OnAlarmCommand)
    QV_COMMAND_ID_HANDLER(IDM_ALARM_SNOOZE, OnAlarmCommand)
    QV_COMMAND_ID_HANDLER(IDM_MDAY_OK, OnMDayCommand)
    QV_COMMAND_ID_HANDLER(IDM_FMWARNING_OK, OnFmWarningOk)
    QV_END_MSG_MAP()

    // The notifier thread stops the power-event thread as it ends.
    void StopPowerEventThread();

private:

    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnNotify(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnFmWarningOk(WORD wNotifyCode, WORD wID, LPARAM lParam, bool& bHandled);

    // ---- alarm alerts (AlarmAlert.cpp) -----------------------------------
    // Takes ownership of pSetting.
    void OnFireAlarm(AlarmSetting* pSetting);
    LRESULT OnPersistentTimer(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnAlarmCommand(WORD wNotifyCode, WORD wID, LPARAM lParam, bool& bHandled);
    void _MakeAlarmHtml(AlarmAlert* pAlert);
    void _MakeAlarmTitle(AlarmAlert* pAlert);
    void _PlayAlarmSound(AlarmAlert* pAlert);
    void _ShowFmRadioWarning();
    // The FM-radio warnings' own icons and menus (FmWarnings.cpp): kept while
    // a warning's bubble may show, released at its OK or with the notifier.
    void _KeepFmWarning(DWORD dwWarningId, HICON hIcon, HMENU hMenu);
    void _ReleaseFmWarning(DWORD dwWarningId);
    void _ReleaseFmWarnings();
    // Starts the action hook for the alert when nothing sounds, then asks the
    // sound manager to play (it may refuse); shared by both kinds of alert.
    void _StartAlertSound(UINT uSoundType, const std::u16string& strSound, DWORD dwAlertId);
    void _SetSnoozeTimer(DWORD dwAlertId, AlarmAlert* pAlert);
    static DWORD _GetSnoozeSeconds(DWORD dwSnooze);
    bool _IsAlarmSettingChanged(const AlarmAlert* pAlert);

    // ---- memorial-day alerts (MDayAlert.cpp) -----------------------------
    // Takes ownership of pSetting.
    void OnFireMDay(MDaySetting* pSetting);
    LRESULT OnMDayCommand(WORD wNotifyCode, WORD wID, LPARAM lParam, bool& bHandled);
    void _MakeMDayHtml(MDayAlert* pAlert);
    void _PlayMDaySound(MDayAlert* pAlert);

    // ---- the tables (AlertTables.cpp) ------------------------------------
    // Each takes ownership of pSetting. Null when memory runs out; the setting
    // is then released.
    AlarmAlert* _NewAlarmAlert(AlarmSetting* pSetting);
    MDayAlert* _NewMDayAlert(MDaySetting* pSetting);
    // Drop the record from its table and release it with what it owns; the
    // bubble, the sound and a pending snooze timer are left as they are.
    void _DeleteAlarmAlert(AlarmAlert* pAlert);
    void _DeleteMDayAlert(MDayAlert* pAlert);
    // The record of that alert id, or null.
    AlarmAlert* _FindAlarmAlert(DWORD dwAlertId) const;
    MDayAlert* _FindMDayAlert(DWORD dwAlertId) const;

    // ---- reactions to user and device events (AlertReactions.cpp) --------
    LRESULT OnPhoneStateChanged(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnNotifyUserAction(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnNotifySoundStop(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnPowerOff(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    // Takes every alarm bubble that can still be snoozed off the screen.
    void _HideSnoozableAlarms();
    // Stops the action hook when it watches that alert.
    static void _StopActionHookFor(DWORD dwAlertId);

    CPowerEventThread m_powerThread;
    std::map<DWORD, AlarmAlert*> m_mapAlarmAlerts;
    std::map<DWORD, MDayAlert*> m_mapMDayAlerts;
    std::map<DWORD, FmWarningResources> m_mapFmWarnings;
    DWORD m_dwAlertSeq;
};
