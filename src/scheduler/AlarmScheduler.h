// CAlarmScheduler: the hidden main window of the running instance, on the main
// thread. It installs the watches through which the settings and the system
// clock reach the program, owns the persistent timer table, starts the
// notifier thread and runs the alarm and memorial-day evaluations. Apart from
// the "Next" callback, everything reaches it as a window message, so its
// handlers never run concurrently with each other.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/Messages.h"
#include "app/platform/Platform.h"
#include "framework/Window.h"
#include "scheduler/PersistentTimer.h"

class CAlarmScheduler : public CWindowImpl<CAlarmScheduler> {
public:
    CAlarmScheduler();
    ~CAlarmScheduler() override;

    static const CWindowClassInfo& GetWndClassInfo();
    // Creates the window with its identity; null on failure.
    HWND CreateSchedulerWindow();

    QV_BEGIN_MSG_MAP()
    QV_MESSAGE_HANDLER(WM_CREATE, OnCreate)
    QV_MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    QV_MESSAGE_HANDLER(WM_DISPATCH_PERSISTENT_TIMER, OnDispatchPersistentTimerMessage)
    QV_MESSAGE_HANDLER(WM_SYSTEM_TIME_CHANGED, OnSystemTimeChangedMessage)
    QV_MESSAGE_HANDLER(WM_SYSTEM_TZ_CHANGED, OnSystemTimeZoneChangedMessage)
    QV_MESSAGE_HANDLER(WM_ALARM_CHANGED, OnAlarmChangedMessage)
    QV_MESSAGE_HANDLER(WM_MDAY_CHANGED, OnMDayChangedMessage)
    QV_MESSAGE_HANDLER(WM_PERSISTENT_TIMER, OnPersistentTimerMessage)
    QV_MESSAGE_HANDLER(WM_SET_PERSISTENT_TIMER, OnSetPersistentTimerMessage)
    QV_MESSAGE_HANDLER(WM_TIMER, OnTimerMessage)
    QV_MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
    QV_MESSAGE_HANDLER(WM_SETTINGCHANGE, OnSettingChange)
    QV_MESSAGE_HANDLER(WM_HIBERNATE, OnHibernate)
    QV_MESSAGE_HANDLER(WM_COPYDATA, OnCopyData)
    QV_END_MSG_MAP()

    // The program was started for the alarm timer and no instance ran to take
    // it; called before the window is created.
    void MarkAlarmTimerStart() { m_bAlarmTimerStart = true; }
    // The event the notifier thread sets once it can take thread messages.
    HANDLE NotifierReadyEvent() const { return m_hNotifierReady; }

private:
    // The scheduler's unit tests reach its steps and tables through this
    // (defined by the tests alone).
    friend struct CAlarmSchedulerTestAccess;


    // ---- persistent timers -----------------------------------------------
    void _SetPersistentTimer(DWORD dwTimerId, HWND hwndOwner, const SYSTEMTIME* pstTime);
    void _SetCeTimerNotification(PersistentTimer* pTimer, SYSTEMTIME stDue);
    void _ResetRelativeTimers();
    LRESULT _OnDispatchPersistentTimer(DWORD dwTimerId);
    // The watch on a pending timer: a window timer (same id) for just after
    // its due time. A start that should dispatch the timer can be lost (it
    // could not create its mutex, its post was refused); when the watch comes
    // and the timer is still pending past its time, the scheduler dispatches
    // it itself, so one lost start costs no more than a late alert. A timer
    // the system refused is watched too: the watch sets it again a minute
    // later, or dispatches it after its time if that comes first, so one
    // refused notification does not leave the timer with nothing to fire it.
    void _WatchTimer(const PersistentTimer* pTimer);
    void _OnTimerWatch(DWORD dwTimerId);

    // ---- evaluations (the alarm and memorial-day catalogues) -------------
    void _CheckAlarms();
    void _SetNextAlarmTimer(const SYSTEMTIME& stNow);
    void _CheckMDays();
    void _SetNextMDayTimer(const SYSTEMTIME& stNow);
    void _ResetMDayNotified();
    // Hands a fire copy (WM_FIRE_ALARM or WM_FIRE_MDAY) to the notifier
    // thread. A refused post keeps the copy and posts it again every two
    // seconds, for as long as an alarm may ring late; a copy still unposted
    // then is released, with a line that says its alert was lost
    // (FireHandOver.cpp).
    void _PostFire(UINT uMsg, WPARAM wCopy);
    void _OnFireRetry();
    void _ReleaseUnpostedFires();
    // After a list read that failed, a window timer evaluates again, reading
    // the list, soon, until a read succeeds, whatever timer the kept list
    // leaves: an entry added meanwhile is in no kept timer. A read that
    // succeeds ends the retry.
    void _RetryListRead(UINT_PTR idRetry, bool bReadFailed);
    // The step every retry shares: while bFailing, the window timer idRetry
    // is set (again) with the delay the run of failures begun at
    // *pdwFailingSince calls for; once it holds, the timer ends with the run.
    void _RetryOnTimer(UINT_PTR idRetry, DWORD* pdwFailingSince, bool bFailing);
    // How long a retry waits: 10 seconds while the run of failures (begun at
    // the tick *pdwRunStart, 0 for none, which this sets) is younger than an
    // alarm's late window, so what fell due meanwhile can still ring; a minute
    // after that.
    UINT _RetryDelayMs(DWORD* pdwRunStart);

    // ---- handlers ----------------------------------------------------------------
    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    // dwUnheardForMs: for a move no start told of, how long ago it can have
    // come at the earliest; 0 for a told one.
    void _OnSystemTimeChanged(DWORD dwUnheardForMs = 0);
    void _OnSystemTimeZoneChanged();
    void _OnAlarmChanged(WPARAM wParam);
    void _OnMDayChanged(WPARAM wParam);
    // Reads the list again and evaluates it: what a change of its "Changed"
    // value, or a watch registered again after a refusal, calls for.
    void _ReloadAlarms();
    void _ReloadMDays();
    void _OnPersistentTimer(DWORD dwTimerId);
    void _ClearGarbageNotifications();
    void _InstallNotifications();
    // The persistent watch on one list's "Changed" value; false when the
    // platform refused it.
    bool _RegisterSettingsWatch(bool bAlarms);
    // A settings watch the platform refused is registered again by a window
    // timer until it holds, and its list is read at each try: an edit made
    // while the watch was missing was heard by nobody.
    void _OnWatchesRetry();
    // Keeps the watches' retry timer running while either watch is missing.
    void _RetryWatches();

    // ---- the watch on the wall clock (ClockWatch.cpp) ---------------------
    // A start that brings a clock or zone change can be lost (its mutex, its
    // posts). A window timer counts elapsed time, so the scheduler checks each
    // minute whether the wall clock moved back against the tick count; a move
    // no start announced within a grace is evaluated as if it had been told.
    void _StartClockWatch();
    // Takes the clock as it is now as the base of the next check; a told
    // change does this, so the move it brought is not taken as unannounced.
    void _RebaseClockWatch();
    void _OnClockCheck();
    // After the wall clock moved ahead of the tick count: each pending timer's
    // watch is set again for its due time by the wall clock.
    void _RewatchPendingTimers();
    void _OnClockMoveGrace();
    void _StartNotifierThread();
    // Posts WM_ALARM_CHANGED and WM_MDAY_CHANGED to the window itself, so the
    // first evaluations run from the loop, alarms first.
    void _PostFirstEvaluations();

    // The first evaluation waits, bounded, until the notifier thread can take
    // thread messages, so no alert due at start-up is lost.
    void _WaitForNotifierQueue();

    SHACTIVATEINFO m_sai;
    bool m_bHibernate;
    std::u16string m_strModulePath;
    bool m_bReloadAlarms;
    SYSTEMTIME m_stLastAlarmCheck;
    bool m_bReloadMDays;
    HANDLE m_hNotifierThread;
    DWORD m_dwNotifierThreadId;
    std::map<DWORD, PersistentTimer*> m_mapTimers;
    HREGNOTIFY m_hNextNotify;
    // Set by the notifier thread once it can take thread messages (or knows it
    // never will). Made before the thread starts and kept until the scheduler
    // goes, so the thread never sees it change.
    HANDLE m_hNotifierReady;
    bool m_bNotifierReadyWaited;
    // The program was started for the alarm timer and no instance ran to take
    // it: the first alarm evaluation counts an alarm of the start minute as
    // due, which it would otherwise take as already checked. Set before the
    // window is created; cleared by that evaluation.
    bool m_bAlarmTimerStart;
    // While the alarm list cannot be read, the evaluations go on with the
    // list kept. An alarm the Clock added or moved meanwhile was in none of
    // them: the read that succeeds judges it from the last evaluation before
    // the failures, so a minute it had then still rings, late at worst.
    struct KeptAlarmTiming {
        DWORD dwID, dwUse, dwRepeat, dwRepeatMask, dwHour, dwMinute;
        bool operator==(const KeptAlarmTiming&) const = default;
    };
    bool m_bAlarmListUnread;
    SYSTEMTIME m_stCheckBeforeUnread;
    std::vector<KeptAlarmTiming> m_vecKeptTimings;
    // Ticks at which the current run of failed list reads began, 0 for none.
    DWORD m_dwAlarmReadFailingSince;
    DWORD m_dwMDayReadFailingSince;
    // The settings watches the platform refused at the last registration.
    bool m_bAlarmWatchMissing;
    bool m_bMDayWatchMissing;
    DWORD m_dwWatchesFailingSince;
    // Fire copies the notifier thread has not taken yet, oldest first.
    struct UnpostedFire {
        UINT uMsg;
        WPARAM wCopy;
        DWORD dwSinceTick;
    };
    std::vector<UnpostedFire> m_vecUnpostedFires;
    // The clock watch's base: the wall clock and the tick count taken together.
    SYSTEMTIME m_stClockBase;
    DWORD m_dwClockBaseTick;
    // A move was seen and its grace runs: no start has told of it yet.
    bool m_bClockMoveUnheard;

    LRESULT OnDispatchPersistentTimerMessage(UINT, WPARAM wParam, LPARAM, bool&);
    LRESULT OnSystemTimeChangedMessage(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnSystemTimeZoneChangedMessage(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnAlarmChangedMessage(UINT, WPARAM wParam, LPARAM, bool&);
    LRESULT OnMDayChangedMessage(UINT, WPARAM wParam, LPARAM, bool&);
    LRESULT OnPersistentTimerMessage(UINT, WPARAM wParam, LPARAM, bool&);
    LRESULT OnSetPersistentTimerMessage(UINT, WPARAM, LPARAM lParam, bool&);
    LRESULT OnTimerMessage(UINT, WPARAM wParam, LPARAM, bool&);
    LRESULT OnActivate(UINT, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnSettingChange(UINT, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT OnHibernate(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnCopyData(UINT, WPARAM, LPARAM, bool&);
    void _EmptyTimerTable();
    // Waits, bounded, for the notifier thread to end, answering what it sends meanwhile.
    void _WaitForNotifierEnd();
};

// The one scheduler of the process (set by its constructor), or null.
CAlarmScheduler*& g_pAlarmScheduler();

// Answers a change of the shell's "Next" value with the program's own.
void NextAlarmCallback(HREGNOTIFY hNotify, DWORD dwUserData, const BYTE* pData, const UINT cbData);

// Local time with seconds and milliseconds 0, as every evaluation takes it.
SYSTEMTIME GetLocalTimeToMinute();
