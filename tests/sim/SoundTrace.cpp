/*
 * Each line is taken as the first kind it matches, so lines must come in printed order: an alert's
 * id passes from its bubble to its `Play`, then to the sound.
 */
#include "SoundTrace.h"

#include "AlertLines.h"

namespace qvsimcheck {

void SoundTrace::Observe(const std::string& what) {
    if (what == kRadioAppOnLine) {
        m_waitsForRadioApp = true;
    } else if (what.starts_with(kPlayLine)) {
        m_playAlert = m_lastBubble;
    } else if (const long status = TracedStatus(what); status >= 0) {
        m_waitsForRadioApp = false;
        // Only a start from 0 takes the id; a resume, 2 to 1, keeps it.
        if (status == 1 && m_status == 0) m_soundAlert = m_playAlert;
        if (status == 0) m_soundAlert = 0;
        m_status = status;
    } else if (const uint32_t bubble = BubbleId(what)) {
        const uint32_t kind = bubble & kAlertKindMask;
        if (kind == kAlarmAlert || kind == kMDayAlert) m_lastBubble = bubble;
    }
}

}  // namespace qvsimcheck
