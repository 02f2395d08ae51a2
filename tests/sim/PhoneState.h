// What the script has told the phone about itself and its other applications,
// as the alert judges of the randomized simulation need it: the lock, the
// camera, the mute setting, the earphone, the call, the operator code, and
// whether the FM radio application and the media player are open and play.
// Fed every script command by AlertJudges; it reads nothing the phone printed.
#pragma once

#include <string>
#include <vector>

namespace qvsimcheck {

class PhoneState {
public:
    // Takes one script command; commands it does not know leave it as it was.
    void Apply(const std::vector<std::string>& words);

    bool locked() const { return m_locked; }
    bool cameraOpen() const { return m_cameraOpen; }
    bool muted() const { return m_muted; }
    bool earphone() const { return m_earphone; }
    bool inCall() const { return m_callBits != 0; }
    long operatorCode() const { return m_operator; }
    // The FM radio application's window is there, and it plays.
    bool fmRadioWindow() const { return m_fmRadioWindow; }
    bool fmRadioOn() const { return m_fmRadioOn; }
    // The media player's window is there, and its "PlayStatus" says playing.
    bool mediaPlayerWindow() const { return m_mediaPlayerWindow; }
    bool mediaPlayerPlaying() const { return m_mediaPlayerPlaying; }

private:
    bool m_locked = false;
    bool m_cameraOpen = false;
    bool m_muted = false;
    bool m_earphone = false;
    int m_callBits = 0;
    long m_operator = 0;
    bool m_fmRadioWindow = false;
    bool m_fmRadioOn = false;
    bool m_mediaPlayerWindow = false;
    bool m_mediaPlayerPlaying = false;
};

}  // namespace qvsimcheck
