// The phone's other applications as the alarm service meets them: the FM
// radio application (window class "FM Radio", state value "RadioOn"), the
// media player (window "WMPclass" / "WMPwin", state value "PlayStatus") and
// the camera (window class "KORVCAMERA"). Each window records what it is
// sent (see AppWindow); the state values are written as the application
// would write them, so the service's watches see them. The controller (qvsim
// or a test) plays the user of these applications; a call made from the
// controller runs the handset until the windows have appeared or gone. They
// reach the rest of the handset only through the AppsHost they are given.
#pragma once

#include "apps/AppWindow.h"
#include "apps/AppsHost.h"

namespace handset {

enum class FmRadioAppState { Playing, Stopped, Closed };
enum class MediaPlayerState { Playing, Paused, Closed };

// The values of "PlayStatus": 3 is the only one the service looks for.
constexpr DWORD kMediaPlayerPlaying = 3;
constexpr DWORD kMediaPlayerPaused = 2;
constexpr DWORD kMediaPlayerStopped = 0;

class OtherApps {
public:
    explicit OtherApps(AppsHost& host);
    OtherApps(const OtherApps&) = delete;
    OtherApps& operator=(const OtherApps&) = delete;

    // The handset's own process has ended: the windows go with it.
    void OnOwnProcessEnd();

    // Playing and stopped: the window is open and "RadioOn" is 1 or 0.
    // Closed: the window is gone and "RadioOn" is 0.
    void SetFmRadio(FmRadioAppState state);
    // Playing and paused: the window is open and "PlayStatus" is 3 or 2.
    // Closed: the window is gone and "PlayStatus" is 0.
    void SetMediaPlayer(MediaPlayerState state);
    void SetCamera(bool open);

    AppWindow& fmRadio() { return m_fmRadio; }
    AppWindow& mediaPlayer() { return m_mediaPlayer; }
    AppWindow& camera() { return m_camera; }

private:
    AppsHost& m_host;
    AppWindow m_fmRadio;
    AppWindow m_mediaPlayer;
    AppWindow m_camera;
};

}  // namespace handset
