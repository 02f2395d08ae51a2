// CAlarmSoundManager: the one object that makes an alert audible. The
// notifier asks it to Play a sound for an alert and to Pause, Resume or Stop
// it (a call, the call's end, Dismiss or Snooze, a key or tap, a power-off
// event). It keeps a status machine (stopped, playing, paused), refuses a
// second alert while one sounds, produces the sound by its type through the
// sound-script library or the FM radio driver, tells the camera, the media
// player, the FM radio application and the clock's etiquette pause that an
// alert sounds, and ends every alert by itself 45 seconds after Play,
// telling the notifier with WM_NOTIFY_SOUND_STOP.
//
// Everything runs on the notifier thread: the one-second timer is a
// window-less timer delivered through that thread's message loop. The lock
// is held for the whole of each public operation and is entered again by
// SetStatus, so it is recursive. One per process, created on first use and
// kept until the process ends.
#pragma once

#include <string>

#include "app/platform/Platform.h"
#include "sound/SoundTypes.h"

class CAlarmSoundManager {
public:
    static CAlarmSoundManager* GetInstance();

    CAlarmSoundManager(const CAlarmSoundManager&) = delete;
    CAlarmSoundManager& operator=(const CAlarmSoundManager&) = delete;

    // Starts the alert sound of uSoundType for alert dwAlertId, unless the
    // phone is muted (a vibration still plays) or another alert sounds or is
    // paused (refused with a log line). hNotifyWnd gets WM_NOTIFY_SOUND_STOP
    // at the time-out.
    void Play(UINT uSoundType, LPCWSTR pszSound, HWND hNotifyWnd, DWORD dwAlertId);
    // Ends the alert and gives the other applications back what it took.
    void Stop();
    // Silences the alert; it stays paused (and counts towards its time-out).
    void Pause();
    // Starts the alert's sound again from its beginning.
    void Resume();

    // Read without the lock.
    UINT GetStatus() const { return m_uStatus; }
    DWORD GetAlertId() const { return m_dwAlertId; }

private:
    friend class ProcessLocal<CAlarmSoundManager>;
    CAlarmSoundManager();
    ~CAlarmSoundManager();

    void SetStatus(UINT uStatus);
    BOOL _IsMuted();
    void _StartSound();
    void _StopSource();
    static void CALLBACK _PlayingTimerCb(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
    void _ArmPlayingTimer();

    // The sound sources (AlarmSoundSources.cpp).
    void _SetSoundName(UINT uSoundType, LPCWSTR pszSound);
    void _CheckSoundFile();

    // The FM radio and its application (AlarmSoundFmRadio.cpp).
    void _PlayFmRadio();
    void _SuspendFmRadioApp();
    void _RestoreFmRadioApp();

    // The other applications (AlarmSoundCooperation.cpp).
    void _SetCameraAlarmState(DWORD dwState);
    void _PauseMediaPlayer();
    void _ResumeMediaPlayer();
    void _SetRingPlaying(DWORD dwPlaying);

    HWND m_hNotifyWnd;
    DWORD m_dwAlertId;
    DWORD m_dwStartTick;
    UINT m_uSoundType;
    UINT m_uStatus;
    BOOL m_bFmRadioOnBefore;
    BOOL m_bWmpPaused;
    std::u16string m_strSound;
    CRITICAL_SECTION m_cs;
    // The id of the one live one-second timer, 0 when none: a new alert that
    // starts within a second of a Stop replaces the old chain instead of
    // running beside it.
    UINT_PTR m_uPlayingTimer;
};
