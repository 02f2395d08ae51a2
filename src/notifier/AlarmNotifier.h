// CAlarmNotifier: the hidden window of the notifier thread, where everything
// about a showing alert arrives: the fire messages (taken off the thread's
// queue by FilterThreadMessage before dispatch), the bubbles' soft keys and
// events, the snooze timers, the call state, the action hook, the sound
// manager's stop notice and the power-event thread. Touched by no other
// thread.
#pragma once

#include "../app/Messages.h"
#include "../app/platform/Platform.h"
#include "../framework/MessageLoop.h"
#include "../framework/Window.h"
#include "../watchers/PowerEventThread.h"

class AlarmSetting;
class MDaySetting;

// Soft-key command ids of the bubbles' menus.
constexpr WORD IDM_ALARM_DISMISS = 32772;
constexpr WORD IDM_ALARM_SNOOZE = 32773;
constexpr WORD IDM_FMWARNING_OK = 32774;
constexpr WORD IDM_MDAY_OK = 32775;

class CAlarmNotifier : public CWindowImpl<CAlarmNotifier>, public CMessageFilter {
public:
    CAlarmNotifier();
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

    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnNotify(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnFmWarningOk(WORD wNotifyCode, WORD wID, LPARAM lParam, bool& bHandled);

    // The alert handlers. Alerts are not presented yet: the fire handlers take
    // ownership of the setting copy and release it, the others change nothing.
    void OnFireAlarm(AlarmSetting* pSetting);
    void OnFireMDay(MDaySetting* pSetting);
    LRESULT OnPersistentTimer(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnPhoneStateChanged(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnNotifyUserAction(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnNotifySoundStop(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnPowerOff(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnAlarmCommand(WORD wNotifyCode, WORD wID, LPARAM lParam, bool& bHandled);
    LRESULT OnMDayCommand(WORD wNotifyCode, WORD wID, LPARAM lParam, bool& bHandled);

    CPowerEventThread m_powerThread;
    DWORD m_dwAlertSeq;
};
