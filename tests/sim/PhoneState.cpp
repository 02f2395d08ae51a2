/*
 * Turns script commands into the phone's flags, each command overwriting just the values it speaks
 * of.
 */
#include "PhoneState.h"

#include <cstdlib>

namespace qvsimcheck {

void PhoneState::Apply(const std::vector<std::string>& w) {
    if (w.size() < 2) return;
    const std::string& verb = w[0];
    const std::string& what = w[1];
    if (verb == "lock") {
        m_locked = what == "on";
    } else if (verb == "camera") {
        m_cameraOpen = what == "open";
    } else if (verb == "mute") {
        m_muted = what == "on";
    } else if (verb == "earphone") {
        m_earphone = what == "in";
    } else if (verb == "call") {
        // Incoming is bit 1 and talking bit 2, so both make 3; any other word clears the call.
        m_callBits = what == "incoming" ? 1 : what == "talking" ? 2 : what == "both" ? 3 : 0;
    } else if (verb == "operator") {
        // Base 0 reads hexadecimal too: 0x10 gives 16, and text that is no number gives 0.
        m_operator = std::strtol(what.c_str(), nullptr, 0);
    } else if (verb == "fmradio") {
        // Any word but "closed" means the window is there; "playing" alone sets the second flag.
        m_fmRadioWindow = what != "closed";
        m_fmRadioOn = what == "playing";
    } else if (verb == "mediaplayer") {
        m_mediaPlayerWindow = what != "closed";
        m_mediaPlayerPlaying = what == "playing";
    } else if (verb == "close" && w.size() == 3) {
        // Another program closes a window: the application's value stays.
        if (what == "FM Radio") m_fmRadioWindow = false;
        if (what == "WMPclass") m_mediaPlayerWindow = false;
        if (what == "KORVCAMERA") m_cameraOpen = false;
    }
}

}  // namespace qvsimcheck
