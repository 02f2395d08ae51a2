/*
 * Keeps a ledger of the lines an alert sound owes the other applications and squares it as steps
 * end. Each printed line is weighed against the sound state as it was before that line, and then
 * handed to m_sound, so that starts and stops show as changes. A start or stop adds to m_owed, a
 * matching line takes one away, and EndStep reports what is not zero. BeginStep must come before a
 * step's lines, since they are weighed against its phone.
 */
#include "OtherAppsJudge.h"

#include "AlertLines.h"

namespace qvsimcheck {

namespace {

const char kAlarmStateWrite[] = "write HKCU\\Software\\Harnova\\Camera AlarmState dword ";
const char kRadioOnBeforeLine[] = "[QV][A/I] m_bFmRadioOnBefore = ";
const char kPlayerPause[] = "post \"WMPclass\" 0x812e";
const char kPlayerResume[] = "post \"WMPclass\" 0x812c";
const char kRadioSuspend[] = "post \"FM Radio\" 0x8067";
const char kRadioRestore[] = "post \"FM Radio\" 0x8066";

}  // namespace

void OtherAppsJudge::BeginStep(const PhoneState& phone, bool judged) {
    m_phone = &phone;
    m_stepUnsure = !judged;
}

void OtherAppsJudge::Observe(const std::string& what) {
    _Take(what);
    m_sound.Observe(what);
}

void OtherAppsJudge::_Take(const std::string& what) {
    if (!m_phone) return;
    const long status = TracedStatus(what);
    if (what.starts_with(kPlayLine) && !m_sound.sounding()) {
        // Later script commands may change the phone before the sound is accepted, so the start is
        // judged by this copy and not by the phone of that moment.
        m_atPlay = *m_phone;
    } else if (status == 1 && !m_sound.sounding()) {
        // An accepted `Play`: what it had to tell as it started.
        ++m_owed["\"AlarmState\" 1 written"];
        m_pausedPlayer = m_atPlay.mediaPlayerPlaying() && m_atPlay.mediaPlayerWindow();
        if (m_pausedPlayer) ++m_owed["the media player's pause"];
        m_radioOnBefore = m_atPlay.fmRadioOn();
        if (m_radioOnBefore && m_atPlay.fmRadioWindow()) ++m_owed["the radio application's suspend"];
        // The flag prints as 0 or 1, which gives the same key the traced line builds from its
        // value; a trace with the other value leaves two entries that are not zero.
        ++m_owed["\"RadioOn\" " + std::to_string(m_radioOnBefore) + " traced"];
        if (!m_unsure) ++m_judgedSounds;
    } else if (status == 0 && m_sound.sounding()) {
        ++m_owed["\"AlarmState\" 0 written"];
        // Whether the player was paused was fixed at the start, but its window is looked up now: a
        // player paused and then closed is owed no resume.
        if (m_pausedPlayer && m_phone->mediaPlayerWindow()) ++m_owed["the media player's resume"];
        if (m_radioOnBefore && m_phone->fmRadioWindow()) ++m_owed["the radio application's restore"];
        m_pausedPlayer = m_radioOnBefore = false;
    } else if (const std::optional<std::string> value = After(what, kAlarmStateWrite)) {
        --m_owed["\"AlarmState\" " + *value + " written"];
    } else if (const std::optional<std::string> value = After(what, kRadioOnBeforeLine)) {
        --m_owed["\"RadioOn\" " + *value + " traced"];
    } else if (what == kPlayerPause) {
        --m_owed["the media player's pause"];
    } else if (what == kPlayerResume) {
        --m_owed["the media player's resume"];
    } else if (what == kRadioSuspend) {
        --m_owed["the radio application's suspend"];
    } else if (what == kRadioRestore) {
        --m_owed["the radio application's restore"];
    }
}

void OtherAppsJudge::Unsure() { m_stepUnsure = true; }

// The instance went with its sound unstopped: nothing is owed for it.
void OtherAppsJudge::InstanceEnded() {
    m_sound.Reset();
    m_stepUnsure = true;
}

void OtherAppsJudge::EndStep(long step, std::vector<Violation>* violations) {
    if (m_stepUnsure) m_unsure = true;
    const bool quiet = !m_sound.waitsForRadioApp();
    if (m_unsure) {
        // Judged again from a step that ran clean and ended with no sound.
        if (!m_stepUnsure && quiet && !m_sound.sounding()) {
            // What gathered while unsure is dropped, so judging resumes with the next step from an
            // empty ledger.
            m_unsure = false;
            m_owed.clear();
        }
        return;
    }
    // While a `Play` waits, the ledger is carried over to a later step instead of being squared
    // half done.
    if (!quiet) return;
    for (const auto& [what, owed] : m_owed) {
        if (owed == 0) continue;
        violations->push_back({"other-apps",
                               owed > 0 ? what + ": " + std::to_string(owed) + " missing by step " + std::to_string(step)
                                        : what + ": " + std::to_string(-owed) + " more than the rules say, by step " +
                                              std::to_string(step),
                               step,
                               {}});
    }
    m_owed.clear();
}

}  // namespace qvsimcheck
