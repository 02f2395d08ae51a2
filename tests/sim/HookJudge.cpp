#include "HookJudge.h"

#include <cstdlib>

#include "AlertLines.h"

namespace qvsimcheck {

namespace {

constexpr unsigned long kEndKey = 0x73;    // VK_TEND
constexpr unsigned long kFinalKey = 0x18;  // VK_FINAL
// The screen's bands where a tap does not count: 2 x the 26-pixel caption
// at the top, the 26-pixel menu bar at the bottom of 320.
constexpr long kTopBand = 2 * 26;
constexpr long kBottomBand = 320 - 26;

std::string Served(uint32_t alert) { return alert ? "serves alert " + HexId(alert) : "is not installed"; }

}  // namespace

void HookJudge::BeginStep(const std::vector<std::string>& words, const PhoneState& before, const PhoneState& after,
                          bool judged) {
    m_words = words;
    m_before = before;
    m_after = after;
    // A command given while the notifier waits in a `Play` for the FM radio
    // application to give way is answered only after the step.
    m_judgedStep = judged && !m_sound.waitsForRadioApp();
    if (!m_judgedStep) Unsure();
    m_unsureAtStart = m_unsure;
    m_tracedAtStart = m_traced;
    m_statusAtStart = m_sound.status();
    m_sawProc = m_sawUserAction = m_sawPowerOff = m_refusalSeen = false;
    m_answered = 0;
}

void HookJudge::Observe(const std::string& what) {
    _Take(what);
    m_sound.Observe(what);
}

void HookJudge::_Take(const std::string& what) {
    if (const std::optional<std::string> rest = After(what, kHookStartLine)) {
        const size_t comma = rest->rfind(", ");
        const uint32_t alert = static_cast<uint32_t>(std::strtoul(rest->c_str() + (comma == std::string::npos ? 0 : comma + 2), nullptr, 10));
        if (m_traced == 0) {
            m_traced = alert;
            if (!m_unsure) ++m_judgedChanges;
        }
    } else if (what == kHookStopLine) {
        if (m_traced != 0 && !m_unsure) ++m_judgedChanges;
        m_traced = 0;
        // A stop the trace shows while no call fails: the hook is gone for sure.
        if (m_unsure && m_judgedStep) {
            m_unsure = false;
            m_need = 0;
        }
    } else if (what.starts_with(kPlayLine)) {
        if (!m_sound.sounding() && m_need == 0) m_need = m_sound.lastBubble();
    } else if (TracedStatus(what) == 1 && !m_sound.sounding()) {
        m_soundAlertDropped = false;
    } else if (const uint32_t alert = TracedAlertId(what, kSoundStopLine)) {
        if (m_need == alert) m_need = 0;
    } else if (what == kHookProcLine) {
        m_sawProc = true;
    } else if (what.starts_with(kUserActionLine)) {
        m_sawUserAction = true;
    } else if (what == kPowerOffLine) {
        m_sawPowerOff = true;
        if (m_sound.sounding() && m_need == m_sound.soundAlert()) m_need = 0;
    } else if (what == kSettingsChangedLine || what.find("Something wrong!") != std::string::npos) {
        // The soft key found no alert, or one whose settings changed: it
        // leaves the hook as it was.
        if (m_answered != 0 && !m_refusalSeen) m_need = m_needBeforeAnswer;
        m_refusalSeen = true;
        if (what == kSettingsChangedLine && m_sound.sounding()) m_soundAlertDropped = true;
    } else if (what.starts_with("  0x") && m_answered == 0) {
        // The bubble a soft key was chosen on, printed before the notifier
        // handles the command: a soft key of the alert the hook serves stops it.
        m_answered = static_cast<uint32_t>(std::strtoul(what.c_str() + 2, nullptr, 16));
        m_needBeforeAnswer = m_need;
        if (m_words.size() >= 3 && m_words[0] == "newest" && m_words[1] == "softkey" && m_answered == m_need) m_need = 0;
    }
}

void HookJudge::Unsure() { m_unsure = true; }

void HookJudge::InstanceEnded() {
    // The hook goes with its process, and so does the sound.
    m_traced = m_need = 0;
    m_sound.Reset();
    m_soundAlertDropped = false;
    m_unsure = !m_judgedStep;
}

void HookJudge::EndStep(long step, std::vector<Violation>* violations) {
    if (m_unsureAtStart || m_unsure || !m_judgedStep || m_words.empty()) return;
    const std::string& verb = m_words[0];
    // The end of a call starts the hook again for a paused sound's alert.
    if (verb == "call" && m_before.inCall() && !m_after.inCall() && m_statusAtStart == 2 && !m_soundAlertDropped &&
        m_need == 0)
        m_need = m_sound.soundAlert();
    if (verb == "call" && m_sound.sounding() && m_soundAlertDropped) {
        // Whether its record is still there decides the hook: not followed.
        Unsure();
        return;
    }
    if (verb == "key" || verb == "tap" || verb == "power") _JudgeInput(step, violations);
    if (m_traced != m_need) {
        _Violate("hook", "after step " + std::to_string(step) + " (" + verb + ") the action hook " + Served(m_traced) +
                             "; the rules say it " + Served(m_need),
                 step, violations);
        m_need = m_traced;
    }
}

void HookJudge::_JudgeInput(long step, std::vector<Violation>* violations) {
    const std::string& verb = m_words[0];
    const bool stopsAll = m_words.size() >= 2 && (m_words[1] == "idle" || m_words[1] == "unattended");
    if (verb == "power") {
        if (m_words.size() < 2) return;
        ++m_judgedInputs;
        if (stopsAll && !m_sawPowerOff)
            _Violate("sound-power-stop", "the power manager went " + m_words[1] + " and the service did not hear of it",
                     step, violations);
        if (stopsAll && m_statusAtStart != 0 && m_sound.sounding())
            _Violate("sound-power-stop", "the power manager went " + m_words[1] + " and the alert sound did not stop",
                     step, violations);
        if (!stopsAll && m_sound.status() != m_statusAtStart)
            _Violate("sound-power-stop", "the power manager went " + m_words[1] + " and the alert sound changed", step,
                     violations);
        return;
    }
    const bool installed = m_tracedAtStart != 0;
    bool counts = installed && !m_before.locked();
    bool endKeyInCall = false;
    std::string input = verb;
    for (size_t i = 1; i < m_words.size(); ++i) input += " " + m_words[i];
    if (verb == "key" && m_words.size() >= 2) {
        const unsigned long vk = std::strtoul(m_words[1].c_str(), nullptr, 16);
        const bool system = m_words.size() >= 3 && m_words[2] == "system";
        if (system && vk == kFinalKey) counts = false;
        endKeyInCall = system && vk == kEndKey && m_before.inCall();
    } else if (verb == "tap" && m_words.size() >= 3) {
        const long y = std::strtol(m_words[2].c_str(), nullptr, 10);
        if (!m_before.cameraOpen() && (y < kTopBand || y > kBottomBand)) counts = false;
    } else {
        return;
    }
    ++m_judgedInputs;
    if (m_sawProc != installed)
        _Violate("hook", "a " + input + (m_sawProc ? " reached an action hook" : " reached no action hook") +
                             " while the trace says it " + Served(m_tracedAtStart),
                 step, violations);
    if (m_sawUserAction != counts)
        _Violate("user-action",
                 "a " + input + (counts ? " that counts did not reach the notifier" : " that does not count reached the notifier") +
                     (m_before.locked() ? " (device locked)" : ""),
                 step, violations);
    if (counts && m_need == m_tracedAtStart) m_need = 0;
    if (counts && !endKeyInCall && m_statusAtStart != 0 && m_sound.sounding())
        _Violate("sound-user-stop", "a " + input + " that counts did not stop the alert sound", step, violations);
    if ((!counts || endKeyInCall) && m_sound.status() != m_statusAtStart)
        _Violate("sound-user-stop",
                 "a " + input + (endKeyInCall ? " (the End key during a call)" : " that does not count") +
                     " changed the alert sound's status from " + std::to_string(m_statusAtStart) + " to " +
                     std::to_string(m_sound.status()),
                 step, violations);
}

void HookJudge::_Violate(const std::string& invariant, const std::string& message, long step,
                         std::vector<Violation>* violations) {
    violations->push_back({invariant, message, step, {}});
}

}  // namespace qvsimcheck
