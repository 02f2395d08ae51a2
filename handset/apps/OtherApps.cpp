/*
 * Plays the user of three applications. Each setter opens or closes the window, writes the state
 * value if the application has one, and only then lets the handset settle, so a controller's call
 * returns after both changes have been acted on.
 */
#include "apps/OtherApps.h"

#include "apps/PhoneSettings.h"

namespace handset {

OtherApps::OtherApps(AppsHost& host)
    : m_host(host),
      m_fmRadio(host, u"FM Radio", u"FM Radio"),
      m_mediaPlayer(host, u"WMPclass", u"WMPwin"),
      m_camera(host, u"KORVCAMERA", u"Camera") {}

// Only the windows' own state is reset; "RadioOn" and "PlayStatus" keep what was last written.
void OtherApps::OnOwnProcessEnd() {
    m_fmRadio.OnOwnProcessEnd();
    m_mediaPlayer.OnOwnProcessEnd();
    m_camera.OnOwnProcessEnd();
}

void OtherApps::SetFmRadio(FmRadioAppState state) {
    if (state == FmRadioAppState::Closed)
        m_fmRadio.Close();
    else
        m_fmRadio.Open();
    // Stopped and Closed both write 0, so only the window tells them apart.
    m_host.SetDword(HKEY_LOCAL_MACHINE, kFmRadioKey, u"RadioOn", state == FmRadioAppState::Playing ? 1 : 0);
    m_host.SettleFromController();
}

void OtherApps::SetMediaPlayer(MediaPlayerState state) {
    // This initial value is the one written for Closed; the open states replace it with 3 or 2.
    DWORD status = kMediaPlayerStopped;
    if (state == MediaPlayerState::Closed) {
        m_mediaPlayer.Close();
    } else {
        m_mediaPlayer.Open();
        status = state == MediaPlayerState::Playing ? kMediaPlayerPlaying : kMediaPlayerPaused;
    }
    m_host.SetDword(HKEY_LOCAL_MACHINE, kMediaPlayerKey, u"PlayStatus", status);
    m_host.SettleFromController();
}

void OtherApps::SetCamera(bool open) {
    if (open)
        m_camera.Open();
    else
        m_camera.Close();
    m_host.SettleFromController();
}

}  // namespace handset
