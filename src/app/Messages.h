// The service's private messages and the ids that travel with them.
#pragma once

#include "app/platform/Platform.h"

#define WM_DISPATCH_PERSISTENT_TIMER (WM_APP + 100)
#define WM_SYSTEM_TIME_CHANGED (WM_APP + 101)
#define WM_SYSTEM_TZ_CHANGED (WM_APP + 102)
#define WM_ALARM_CHANGED (WM_APP + 103)
#define WM_MDAY_CHANGED (WM_APP + 104)
#define WM_FIRE_ALARM (WM_APP + 105)
#define WM_FIRE_MDAY (WM_APP + 106)
#define WM_PERSISTENT_TIMER (WM_APP + 107)
#define WM_SET_PERSISTENT_TIMER (WM_APP + 108)
#define WM_PHONE_STATE_CHANGED (WM_APP + 109)
#define WM_NOTIFY_USER_ACTION (WM_APP + 110)
#define WM_NOTIFY_SOUND_STOP (WM_APP + 111)
#define WM_NOTIFY_POWER_OFF 2029

// Persistent timer ids; the top four bits give the kind.
constexpr DWORD TIMER_ID_ALARM = 0x10000000;
constexpr DWORD TIMER_ID_SNOOZE = 0x20000000;
constexpr DWORD TIMER_ID_MDAY = 0x30000000;
constexpr DWORD TIMER_ID_MASK = 0x0FFFFFFF;
// The scheduler's own window timers, apart from every persistent timer's id:
// a list read again after a failed read, the settings watches registered
// again after a refused registration, and the watch on the wall clock.
constexpr DWORD TIMER_ID_ALARM_LIST_RETRY = 0x70000001;
constexpr DWORD TIMER_ID_MDAY_LIST_RETRY = 0x70000002;
constexpr DWORD TIMER_ID_WATCHES_RETRY = 0x70000003;
constexpr DWORD TIMER_ID_CLOCK_CHECK = 0x70000004;
constexpr DWORD TIMER_ID_CLOCK_MOVE_GRACE = 0x70000005;
constexpr DWORD TIMER_ID_FIRE_RETRY = 0x70000006;

// Alert ids: a counter in bits 0 to 23 and the kind.
constexpr DWORD ALERT_ID_ALARM = 0x01000000;
constexpr DWORD ALERT_ID_MDAY = 0x02000000;
constexpr DWORD ALERT_ID_FMWARNING = 0x04000000;

// Window identities.
#define QV_MAIN_CLASS u"QVWND:MainClass"
#define QV_MAIN_TITLE u"QVWND:MainWindow"
#define QV_NOTIFIER_CLASS u"QVWND:NotifierClass"
#define QV_NOTIFIER_TITLE u"QVWND:NotifierWindow"

// Command-line arguments.
#define QV_ARG_TIMER u"AppArgTimer:"
#define QV_ARG_TIME_CHANGED u"AppArgTimeChanged"
#define QV_ARG_TZ_CHANGED u"AppArgTzChanged"
#define QV_ARG_CHECK_RUN u"AppArgCheckRun"
