#include "SoundJudge.h"

#include <cstdlib>

namespace qvsimcheck {

namespace {

// The first tick that counts 45 seconds ends the sound; ticks are re-armed one
// second after each other, so it comes a little after the 45th second.
constexpr long kTimeoutSeconds = 45;
constexpr LocalMs kLatestEnd = (kTimeoutSeconds + 2) * kSecond;
// The stop's own "RingPlaying" write follows its status line at once, in the
// same step; a step that ends later than this after the stop has it.
constexpr LocalMs kStopWriteGrace = 2 * kSecond;

constexpr long kSoundRing = 0;
constexpr long kSoundFmRadio = 3;

const char kTrace[] = "[QV][A/I] CAlarmSoundManager::";
const char kRingPlayingWrite[] = "write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword ";

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::string Seconds(LocalMs ms) { return std::to_string(ms / kSecond) + "." + std::to_string(ms % kSecond / 100) + " s"; }

}  // namespace

void SoundJudge::Observe(const std::string& what, LocalMs elapsed, long step, std::vector<Violation>* violations) {
    const long tickBefore = m_lastTick;
    m_lastTick = -1;
    const std::string manager = StartsWith(what, kTrace) ? what.substr(sizeof kTrace - 1) : "";
    if (StartsWith(manager, "Play(")) {
        if (!m_playing) {
            _FinishStop(elapsed, true, violations);
            m_type = std::strtol(manager.c_str() + 5, nullptr, 10);
            m_typeOfSound = m_type;
            m_ringWrites1 = m_ringWrites0 = 0;
            m_unsure = false;
        }
    } else if (StartsWith(manager, "_PlayingTimerCb - ")) {
        const size_t count = manager.find("dwTimerCount(");
        if (count != std::string::npos) m_lastTick = std::strtol(manager.c_str() + count + 13, nullptr, 10);
    } else if (manager == "Stop") {
        m_stopAfterTick = tickBefore;
    } else if (manager == "SetStatus(1)") {
        if (!m_playing) _Started(elapsed);
    } else if (manager == "SetStatus(0)") {
        if (m_playing) _Stopped(elapsed, step, violations);
    } else if (StartsWith(what, "sound \"")) {
        // A radio alert without an earphone plays the default tone instead,
        // and is a ring-tone sound from then on.
        if (m_typeOfSound == kSoundFmRadio) m_typeOfSound = kSoundRing;
    } else if (StartsWith(what, kRingPlayingWrite)) {
        (std::strtol(what.c_str() + sizeof kRingPlayingWrite - 1, nullptr, 10) ? m_ringWrites1 : m_ringWrites0)++;
    }
}

void SoundJudge::_Started(LocalMs elapsed) {
    m_playing = true;
    m_overdueTold = false;
    m_startedAt = elapsed;
    m_startType = m_type;
}

void SoundJudge::_Stopped(LocalMs elapsed, long step, std::vector<Violation>* violations) {
    m_playing = false;
    m_stopped = true;
    m_stoppedAt = elapsed;
    m_stopStep = step;
    if (m_unsure) return;
    const LocalMs lasted = elapsed - m_startedAt;
    if (lasted > kLatestEnd && !m_overdueTold)
        violations->push_back({"sound-timeout",
                               "an alert sound (type " + std::to_string(m_startType) + ") played for " + Seconds(lasted) +
                                   "; it ends by itself after " + std::to_string(kTimeoutSeconds) + " s",
                               step,
                               {}});
    if (m_stopAfterTick >= 0 && m_stopAfterTick < kTimeoutSeconds)
        violations->push_back({"sound-timeout",
                               "the one-second tick that counted " + std::to_string(m_stopAfterTick) +
                                   " stopped the alert sound; only a count of " + std::to_string(kTimeoutSeconds) +
                                   " or more ends it",
                               step,
                               {}});
}

// A stopped sound is judged once its stop has had time to write (the next
// `Play`, or a step ending well after it; a debug line's time is that of the
// event before it, which may be earlier): the "RingPlaying" writes of its
// whole life against its kind.
void SoundJudge::_FinishStop(LocalMs elapsed, bool now, std::vector<Violation>* violations) {
    if (!m_stopped || (!now && elapsed - m_stoppedAt <= kStopWriteGrace)) return;
    m_stopped = false;
    if (m_unsure) return;
    ++m_judged;
    const long ones = m_startType == kSoundRing ? 1 : 0;
    const long zeros = m_typeOfSound == kSoundRing ? 1 : 0;
    if (m_ringWrites1 != ones || m_ringWrites0 != zeros)
        violations->push_back({"ring-playing",
                               "an alert sound of type " + std::to_string(m_startType) +
                                   (m_typeOfSound != m_startType ? " (playing as type " + std::to_string(m_typeOfSound) + ")"
                                                                 : std::string()) +
                                   " wrote \"RingPlaying\" 1 " + std::to_string(m_ringWrites1) + " times and 0 " +
                                   std::to_string(m_ringWrites0) + " times; the rules say 1 " + std::to_string(ones) +
                                   " times and 0 " + std::to_string(zeros) + " times",
                               m_stopStep,
                               {}});
}

void SoundJudge::Unsure() { m_unsure = true; }

void SoundJudge::InstanceEnded() {
    m_unsure = true;
    m_playing = m_stopped = false;
}

void SoundJudge::Reached(LocalMs elapsed, long step, std::vector<Violation>* violations) {
    _FinishStop(elapsed, false, violations);
    if (!m_playing || m_unsure || m_overdueTold || elapsed - m_startedAt <= kLatestEnd) return;
    m_overdueTold = true;
    violations->push_back({"sound-timeout",
                           "an alert sound (type " + std::to_string(m_startType) + ") still plays " +
                               Seconds(elapsed - m_startedAt) + " after it started; it ends by itself after " +
                               std::to_string(kTimeoutSeconds) + " s",
                           step,
                           {}});
}

void SoundJudge::Finish(LocalMs elapsed, std::vector<Violation>* violations) {
    _FinishStop(elapsed, true, violations);
}

}  // namespace qvsimcheck
