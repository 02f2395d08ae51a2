// The alert sound as the service's trace tells it, line by line: the sound
// manager's status, whether a `Play` is giving the FM radio application its
// two seconds, which alert's bubble showed last, which alert asked to play
// last and which alert's sound plays or is paused. The alert judges read it
// before they take a line and feed it the line afterwards, so what they read
// is the state the line arrived in.
#pragma once

#include <cstdint>
#include <string>

namespace qvsimcheck {

class SoundTrace {
public:
    void Observe(const std::string& what);
    // The instance ended: its sound and its alerts went with it.
    void Reset() { *this = SoundTrace(); }

    long status() const { return m_status; }  // 0 stopped, 1 playing, 2 paused
    bool sounding() const { return m_status != 0; }
    // A `Play` waits for the FM radio application: the notifier answers
    // nothing else until it has started its sound.
    bool waitsForRadioApp() const { return m_waitsForRadioApp; }
    uint32_t lastBubble() const { return m_lastBubble; }
    uint32_t playAlert() const { return m_playAlert; }
    uint32_t soundAlert() const { return m_soundAlert; }

private:
    long m_status = 0;
    bool m_waitsForRadioApp = false;
    uint32_t m_lastBubble = 0;
    uint32_t m_playAlert = 0;
    uint32_t m_soundAlert = 0;
};

}  // namespace qvsimcheck
