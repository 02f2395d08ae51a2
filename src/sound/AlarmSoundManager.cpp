/*
 * Runs one alert at a time through the stopped, playing and paused states. Play notes whom to
 * notify, quiets the other applications, starts the source and arms a one-second timer; Pause and
 * Resume only stop and restart the source, while Stop also gives the other applications their turn
 * back. _StartSound and _StopSource both choose by m_uSoundType, so that field must name the
 * source really in use. The timer callback measures time from m_dwStartTick and calls Stop itself
 * once the time-out is reached.
 */
#include "sound/AlarmSoundManager.h"

#include "app/Messages.h"
#include "app/Trace.h"
#include "catalogue/DefaultAlarmTone.h"
#include "sound/FmRadioDrvInterface.h"
#include "sound/SoundScriptLibrary.h"
#include "watchers/PhoneStateWatcher.h"

namespace {

// The timer id asked for; the system assigns the real one.
constexpr UINT_PTR kPlayingTimerId = 10000;
constexpr UINT kPlayingTimerMs = 1000;
constexpr DWORD kTimeOutSeconds = 45;
constexpr DWORD kIdleResetSecond = 30;

// Holds a critical section for the life of a scope.
class CCriticalSectionLock {
public:
    explicit CCriticalSectionLock(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
    ~CCriticalSectionLock() { LeaveCriticalSection(&m_cs); }
    // Not copyable, because a copy would leave the critical section a second time for a single
    // enter.
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};

bool IsSounding(UINT uStatus) { return uStatus == STATUS_PLAYING || uStatus == STATUS_PAUSED; }

}  // namespace

CAlarmSoundManager* CAlarmSoundManager::GetInstance() {
    CAlarmSoundManager*& pInstance = ProcessLocal<CAlarmSoundManager>::Ref();
    if (pInstance == nullptr) pInstance = new CAlarmSoundManager();
    return pInstance;
}

CAlarmSoundManager::CAlarmSoundManager()
    : m_hNotifyWnd(nullptr),
      m_dwAlertId(0),
      m_dwStartTick(0),
      m_uSoundType(0),
      m_uStatus(STATUS_STOPPED),
      m_bFmRadioOnBefore(FALSE),
      m_bWmpPaused(FALSE),
      m_strSound(GetDefaultAlarmTone()),
      m_uPlayingTimer(0) {
    InitializeCriticalSection(&m_cs);
}

CAlarmSoundManager::~CAlarmSoundManager() { DeleteCriticalSection(&m_cs); }

void CAlarmSoundManager::SetStatus(UINT uStatus) {
    CCriticalSectionLock lock(m_cs);
    Trace(TraceLevel::AI, u"%s(%d)", u"CAlarmSoundManager::SetStatus", uStatus);
    m_uStatus = uStatus;
}

// The phone counts as muted when the value can be read and its bit 0 is clear: 0 or 2 gives TRUE,
// 1 or 3 gives FALSE. A failed read counts as not muted, so the alert still sounds.
BOOL CAlarmSoundManager::_IsMuted() {
    DWORD dwMute = 0;
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Mute", &dwMute))) return FALSE;
    return (dwMute & 1) == 0;
}

void CAlarmSoundManager::Play(UINT uSoundType, LPCWSTR pszSound, HWND hNotifyWnd, DWORD dwAlertId) {
    CCriticalSectionLock lock(m_cs);
    Trace(TraceLevel::AI, u"%s(%d, %s)", u"CAlarmSoundManager::Play", uSoundType, pszSound);
    if (_IsMuted() && uSoundType != SOUND_VIBRATE) return;
    if (m_uStatus != STATUS_STOPPED) {
        Trace(TraceLevel::AI, u"Colud not play alarm sound(%s), because %s is playing.", pszSound,
              m_strSound.c_str());
        return;
    }
    m_hNotifyWnd = hNotifyWnd;
    m_dwAlertId = dwAlertId;
    _SetCameraAlarmState(1);
    _PauseMediaPlayer();
    _SuspendFmRadioApp();
    // Tests the parameter, since m_uSoundType still holds the previous alert's type here.
    if (uSoundType == SOUND_RING) _SetRingPlaying(1);
    // Type and name must both be set before _StartSound, which takes no arguments and reads them
    // from the members.
    m_uSoundType = uSoundType;
    _SetSoundName(uSoundType, pszSound);
    _StartSound();
    SetStatus(STATUS_PLAYING);
    // Taken after the sound has started, so the two-second wait in _SuspendFmRadioApp does not
    // count towards the 45 seconds.
    m_dwStartTick = GetTickCount();
    _ArmPlayingTimer();
}

void CAlarmSoundManager::_StartSound() {
    // May replace m_strSound with the default tone, so it has to come before any use of the name
    // below. It runs again on each Resume.
    _CheckSoundFile();
    switch (m_uSoundType) {
    case SOUND_RING:
        // With a call coming in or in progress, the ring goes out by the phone's ring-tone script
        // instead of the alarm script. The choice is made at each start, so a Resume after the
        // call goes back to the alarm script.
        if (!IsIncomingCall() && !IsCallTalking())
            CSoundScriptLibrary::GetInstance()->PlayAlarmScript(m_strSound.c_str());
        else
            CSoundScriptLibrary::GetInstance()->PlayRingToneScript(m_strSound.c_str());
        break;
    case SOUND_VIBRATE:
    case SOUND_SYSTEM:
        CSoundScriptLibrary::GetInstance()->PlayRingToneScript(m_strSound.c_str());
        break;
    case SOUND_FMRADIO:
        if (CFmRadioDrvInterface::GetInstance()->IsEarjackConnected()) {
            _PlayFmRadio();
            break;
        }
        // Without an earphone the radio cannot play: the alert becomes a ring tone for good.
        m_uSoundType = SOUND_RING;
        m_strSound = GetDefaultAlarmTone();
        CSoundScriptLibrary::GetInstance()->PlayRingToneScript(m_strSound.c_str());
        break;
    // An unknown type makes no sound, yet Play still marks the alert as playing and the time-out
    // ends it.
    default:
        break;
    }
}

// Stops what _StartSound last started. An FM alert that fell back to a tone has had its type
// changed to SOUND_RING, so it is silenced through the script library and not through the radio
// driver.
void CAlarmSoundManager::_StopSource() {
    switch (m_uSoundType) {
    case SOUND_RING:
    case SOUND_VIBRATE:
    case SOUND_SYSTEM:
        CSoundScriptLibrary::GetInstance()->StopSounds();
        break;
    case SOUND_FMRADIO: {
        CFmRadioDrvInterface* pRadio = CFmRadioDrvInterface::GetInstance();
        pRadio->AlarmRadioOff(pRadio->GetRegion());
        break;
    }
    default:
        break;
    }
}

void CAlarmSoundManager::Stop() {
    CCriticalSectionLock lock(m_cs);
    Trace(TraceLevel::AI, u"%s", u"CAlarmSoundManager::Stop");
    if (!IsSounding(m_uStatus)) return;
    _StopSource();
    SetStatus(STATUS_STOPPED);
    if (m_uSoundType == SOUND_RING) _SetRingPlaying(0);
    _SetCameraAlarmState(0);
    _ResumeMediaPlayer();
    _RestoreFmRadioApp();
    // Cleared so that a timer tick arriving after this has nobody to notify.
    m_hNotifyWnd = nullptr;
    m_dwAlertId = 0;
}

void CAlarmSoundManager::Pause() {
    CCriticalSectionLock lock(m_cs);
    Trace(TraceLevel::AI, u"%s", u"CAlarmSoundManager::Pause");
    if (m_uStatus != STATUS_PLAYING) return;
    _StopSource();
    // The timer, the start tick and the other applications are left alone: a paused alert still
    // holds them until Stop.
    SetStatus(STATUS_PAUSED);
}

void CAlarmSoundManager::Resume() {
    CCriticalSectionLock lock(m_cs);
    Trace(TraceLevel::AI, u"%s", u"CAlarmSoundManager::Resume");
    if (!IsSounding(m_uStatus)) return;
    // Resume is also accepted while playing, so the running source is stopped first to keep two
    // from overlapping. After a Pause this second stop finds the radio already off and
    // AlarmRadioOff just returns FALSE.
    _StopSource();
    _StartSound();
    SetStatus(STATUS_PLAYING);
}

void CAlarmSoundManager::_ArmPlayingTimer() {
    if (m_uPlayingTimer != 0) KillTimer(nullptr, m_uPlayingTimer);
    m_uPlayingTimer = SetTimer(nullptr, kPlayingTimerId, kPlayingTimerMs, &_PlayingTimerCb);
}

// Once a second while an alert sounds or is paused: each tick arms the next,
// so the chain ends at the first tick that finds the alert stopped.
void CALLBACK CAlarmSoundManager::_PlayingTimerCb(HWND, UINT, UINT_PTR idEvent, DWORD) {
    CAlarmSoundManager* pThis = GetInstance();
    // Whole seconds since Play: 45,300 ms gives 45, which reaches the time-out, while 44,900 ms
    // gives 44. The unsigned subtraction stays right when the tick count wraps past zero.
    const DWORD dwTimerCount = (GetTickCount() - pThis->m_dwStartTick) / 1000;
    Trace(TraceLevel::AI, u"CAlarmSoundManager::_PlayingTimerCb - m_uStatus(%d), dwTimerCount(%d)", pThis->m_uStatus,
          dwTimerCount);
    // A system timer repeats until killed; killing it here makes each one fire once, and
    // _ArmPlayingTimer below sets the next.
    KillTimer(nullptr, idEvent);
    if (idEvent == pThis->m_uPlayingTimer) pThis->m_uPlayingTimer = 0;
    if (dwTimerCount >= kTimeOutSeconds) {
        // Copied before Stop, which clears both members. If the alert was stopped earlier they are
        // already null and 0, and no message is posted.
        const HWND hNotifyWnd = pThis->m_hNotifyWnd;
        const DWORD dwAlertId = pThis->m_dwAlertId;
        pThis->Stop();
        if (hNotifyWnd != nullptr && dwAlertId != 0)
            PostMessageW(hNotifyWnd, WM_NOTIFY_SOUND_STOP, 0, static_cast<LPARAM>(dwAlertId));
    }
    if (IsSounding(pThis->m_uStatus)) pThis->_ArmPlayingTimer();
    if (dwTimerCount == kIdleResetSecond) {
        SystemIdleTimerReset();
        Trace(TraceLevel::AD, u"System Idle Timer Reset");
    }
}
