// The sound manager's word to the other applications while an alert sounds:
// the camera's "AlarmState" flag, the media player's pause and resume, and the
// clock's "RingPlaying" flag for its etiquette pause. Failed writes and a
// missing window are ignored.
#include "app/Trace.h"
#include "sound/AlarmSoundManager.h"

namespace {

#define CAMERA_KEY u"Software\\Harnova\\Camera"
#define CLOCK_ALARM_KEY u"Software\\Harnova\\Clock\\Alarm"
#define WMP_STATE_KEY u"System\\State\\Harnova\\WMP"
#define WMP_CLASS u"WMPclass"
#define WMP_TITLE u"WMPwin"

constexpr DWORD kWmpPlaying = 3;
constexpr UINT WM_WMP_PAUSE = WM_APP + 302;
constexpr UINT WM_WMP_RESUME = WM_APP + 300;

}  // namespace

void CAlarmSoundManager::_SetCameraAlarmState(DWORD dwState) {
    RegistrySetDWORD(HKEY_CURRENT_USER, CAMERA_KEY, u"AlarmState", dwState);
    Trace(TraceLevel::AI, dwState == 1 ? u"'Software\\Harnova\\Camera' AlarmState set as 1"
                                       : u"'Software\\Harnova\\Camera' AlarmState set as 0");
}

void CAlarmSoundManager::_PauseMediaPlayer() {
    DWORD dwPlayStatus = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, WMP_STATE_KEY, u"PlayStatus", &dwPlayStatus)) ||
        dwPlayStatus != kWmpPlaying)
        return;
    if (HWND hWnd = FindWindowW(WMP_CLASS, WMP_TITLE)) {
        PostMessageW(hWnd, WM_WMP_PAUSE, 0, 0);
        m_bWmpPaused = TRUE;
    }
}

void CAlarmSoundManager::_ResumeMediaPlayer() {
    if (!m_bWmpPaused) return;
    if (HWND hWnd = FindWindowW(WMP_CLASS, WMP_TITLE)) PostMessageW(hWnd, WM_WMP_RESUME, 0, 0);
    m_bWmpPaused = FALSE;
}

void CAlarmSoundManager::_SetRingPlaying(DWORD dwPlaying) {
    RegistrySetDWORD(HKEY_CURRENT_USER, CLOCK_ALARM_KEY, u"RingPlaying", dwPlaying);
    Trace(TraceLevel::AI, dwPlaying == 1
                              ? u"'Software\\Harnova\\Clock\\Alarm' RingPlaying set as 1 for EtiquettePause"
                              : u"'Software\\Harnova\\Clock\\Alarm' RingPlaying set as 0 for EtiquettePause");
}
