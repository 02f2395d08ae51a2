// The sound manager's FM radio steps: playing the radio for an FM alert, and
// keeping the phone's own FM radio application out of the way meanwhile.
#include "app/Trace.h"
#include "sound/AlarmSoundManager.h"
#include "sound/FmRadioDrvInterface.h"

namespace {

// How long the FM radio application gets to give way before the alert starts.
constexpr DWORD kFmRadioAppGiveWayMs = 2000;

}  // namespace

void CAlarmSoundManager::_PlayFmRadio() {
    const DWORD dwRegion = GetFmRegion();
    if (dwRegion == FM_REGION_NONE) return;
    const LONG lFrequency = _wtol(m_strSound.c_str());
    if (!CFmRadioDrvInterface::GetInstance()->AlarmRadioOn(dwRegion, static_cast<DWORD>(lFrequency)))
        Trace(TraceLevel::AE, u"CFmRadioDrvInterface::AlarmRadioOn(%d, %d) fail.", dwRegion, lFrequency);
}

void CAlarmSoundManager::_SuspendFmRadioApp() {
    CFmRadioDrvInterface* pRadio = CFmRadioDrvInterface::GetInstance();
    m_bFmRadioOnBefore = static_cast<BOOL>(pRadio->GetFmRadioAppRadioOn());
    Trace(TraceLevel::AI, u"m_bFmRadioOnBefore = %d", m_bFmRadioOnBefore);
    if (!m_bFmRadioOnBefore) return;
    if (HWND hWnd = pRadio->FindFmRadioAppWindow()) PostMessageW(hWnd, WM_FMRADIO_SUSPEND, 0, 0);
    Sleep(kFmRadioAppGiveWayMs);
}

void CAlarmSoundManager::_RestoreFmRadioApp() {
    if (!m_bFmRadioOnBefore) return;
    if (HWND hWnd = CFmRadioDrvInterface::GetInstance()->FindFmRadioAppWindow())
        PostMessageW(hWnd, WM_FMRADIO_RESTORE, 0, 0);
    m_bFmRadioOnBefore = FALSE;
}
