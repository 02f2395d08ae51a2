#include "apps/OtherApps.h"

#include "Handset.h"
#include "apps/PhoneSettings.h"
#include "kernel/Kernel.h"
#include "registry/Registry.h"

namespace handset {

OtherApps::OtherApps(Handset& handset)
    : m_handset(handset),
      m_fmRadio(handset, u"FM Radio", u"FM Radio"),
      m_mediaPlayer(handset, u"WMPclass", u"WMPwin"),
      m_camera(handset, u"KORVCAMERA", u"Camera") {
    m_handset.kernel().AddProcessEndListener(this);
}

OtherApps::~OtherApps() { m_handset.kernel().RemoveProcessEndListener(this); }

void OtherApps::OnProcessEnd(Process& process) {
    m_fmRadio.OnProcessEnd(process);
    m_mediaPlayer.OnProcessEnd(process);
    m_camera.OnProcessEnd(process);
}

void OtherApps::SetFmRadio(FmRadioAppState state) {
    if (state == FmRadioAppState::Closed)
        m_fmRadio.Close();
    else
        m_fmRadio.Open();
    m_handset.registry().SetDword(HKEY_LOCAL_MACHINE, kFmRadioKey, u"RadioOn",
                    state == FmRadioAppState::Playing ? 1 : 0);
    _Settle();
}

void OtherApps::SetMediaPlayer(MediaPlayerState state) {
    DWORD status = kMediaPlayerStopped;
    if (state == MediaPlayerState::Closed) {
        m_mediaPlayer.Close();
    } else {
        m_mediaPlayer.Open();
        status = state == MediaPlayerState::Playing ? kMediaPlayerPlaying : kMediaPlayerPaused;
    }
    m_handset.registry().SetDword(HKEY_LOCAL_MACHINE, kMediaPlayerKey, u"PlayStatus", status);
    _Settle();
}

void OtherApps::SetCamera(bool open) {
    if (open)
        m_camera.Open();
    else
        m_camera.Close();
    _Settle();
}

void OtherApps::_Settle() {
    if (m_handset.kernel().InController()) m_handset.RunUntilIdle();
}

}  // namespace handset
