#include "SoundJudge.h"

#include <cstdlib>
#include <optional>

namespace qvsimcheck {

namespace {

// The first tick that counts 45 seconds ends the sound; ticks are re-armed one
// second after each other, so it comes a little after the 45th second.
constexpr long kTimeoutSeconds = 45;
constexpr LocalMs kLatestEnd = (kTimeoutSeconds + 2) * kSecond;
// How long the notifier may take to answer a change of the call state: it
// does at once, before the sound's next tick could stop it.
constexpr LocalMs kCallGrace = kSecond;
// The stop's own "RingPlaying" write follows its status line at once, in the
// same step; a step that ends later than this after the stop has it.
constexpr LocalMs kStopWriteGrace = 2 * kSecond;

constexpr long kSoundRing = 0;
constexpr long kSoundVibrate = 1;
constexpr long kSoundSystem = 2;
constexpr long kSoundFmRadio = 3;

const char* const kDefaultTones[] = {"\\Windows\\Harnova Tune .mp3", "\\Windows\\Alarm_128.mp3"};
const char kAlarmScript[] = "as3pw3r HNVALARM";
const char kRingToneEvent[] = " ringtone0";

const char kTrace[] = "[QV][A/I] CAlarmSoundManager::";
const char kRingPlayingWrite[] = "write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword ";

// `sound "NAME" SCRIPT EVENT`: the name, or nullopt for another line.
std::optional<std::string> SoundName(const std::string& event) {
    if (!event.starts_with("sound \"")) return std::nullopt;
    const size_t close = event.find('"', 7);
    if (close == std::string::npos) return std::nullopt;
    return event.substr(7, close - 7);
}

bool IsDefaultTone(const std::string& name) {
    for (const char* tone : kDefaultTones)
        if (name == tone) return true;
    return false;
}

// Whether one sound start is what a sound of `type` asked for `asked` starts,
// `call` telling whether the queries found a call.
bool StartFits(long type, const std::string& asked, bool call, const std::string& start) {
    const std::optional<std::string> name = SoundName(start);
    const bool ringTone = start.ends_with(kRingToneEvent);
    switch (type) {
    case kSoundRing:
        return name && (*name == asked || IsDefaultTone(*name)) &&
               (call ? ringTone : start.ends_with(std::string("\" ") + kAlarmScript));
    case kSoundVibrate: return name && *name == "*vibrate*" && ringTone;
    case kSoundSystem:
        return name && (*name == asked || *name == "*vibrate*" || *name == "*none*" || IsDefaultTone(*name)) && ringTone;
    case kSoundFmRadio: return start == "radio on " + asked || (name && IsDefaultTone(*name) && ringTone);
    default: return false;
    }
}

std::string Seconds(LocalMs ms) { return std::to_string(ms / kSecond) + "." + std::to_string(ms % kSecond / 100) + " s"; }

}  // namespace

void SoundJudge::Observe(const std::string& what, LocalMs elapsed, long step, std::vector<Violation>* violations) {
    const long tickBefore = m_lastTick;
    m_lastTick = -1;
    const std::string manager = what.starts_with(kTrace) ? what.substr(sizeof kTrace - 1) : "";
    if (manager.starts_with("Play(")) {
        if (!m_playing) {
            _FinishStop(elapsed, true, violations);
            m_type = std::strtol(manager.c_str() + 5, nullptr, 10);
            m_typeOfSound = m_type;
            m_ringWrites1 = m_ringWrites0 = 0;
            m_radioOfSound = false;
            m_unsure = false;
            const size_t comma = manager.find(", ");
            m_asked = comma == std::string::npos ? "" : manager.substr(comma + 2, manager.size() - comma - 3);
            _Starting(m_type);
        }
    } else if (what.starts_with("[QV][E/E] RegisterCallTalking() failed") ||
               what.starts_with("[QV][E/E] RegisterIncomingCall() failed")) {
        // The instance does not hear that bit change, as the rules allow.
        m_callDeaf = true;
    } else if (manager == "Resume") {
        m_resumeDue = kNoDeadline;
        if (m_playing) _Starting(m_typeOfSound);
    } else if (manager.starts_with("_PlayingTimerCb - ")) {
        const size_t count = manager.find("dwTimerCount(");
        if (count != std::string::npos) m_lastTick = std::strtol(manager.c_str() + count + 13, nullptr, 10);
    } else if (manager == "Stop") {
        m_stopAfterTick = tickBefore;
    } else if (manager == "SetStatus(1)") {
        if (m_starting) _JudgeStart(step, violations);
        if (!m_playing) _Started(elapsed);
    } else if (manager == "SetStatus(2)") {
        _JudgeRadioOff("pause", step, violations);
        m_paused = true;
        m_pauseDue = kNoDeadline;
    } else if (manager == "SetStatus(0)") {
        if (m_playing) _JudgeRadioOff("stop", step, violations);
        m_paused = false;
        _JudgeCallAnswered(elapsed, step, violations);
        m_pauseDue = m_resumeDue = kNoDeadline;
        if (m_playing) _Stopped(elapsed, step, violations);
    } else if (what == "radio off") {
        m_radioOfSound = false;
    } else if (what.starts_with("sound \"") || what.starts_with("radio on ")) {
        if (m_starting) m_starts.push_back(what);
        if (what.starts_with("radio on ")) m_radioOfSound = true;
        // A radio alert without an earphone plays the default tone instead,
        // and is a ring-tone sound from then on.
        if (m_typeOfSound == kSoundFmRadio && SoundName(what)) m_typeOfSound = kSoundRing;
    } else if (what.starts_with(kRingPlayingWrite)) {
        (std::strtol(what.c_str() + sizeof kRingPlayingWrite - 1, nullptr, 10) ? m_ringWrites1 : m_ringWrites0)++;
    }
}

void SoundJudge::_Starting(long type) {
    m_starting = true;
    m_startingType = type;
    m_starts.clear();
}

// What one `Play` or `Resume` started, against its type: one sound of the
// library for a tone, vibration or system sound (the alarm script unless a
// call was found), the radio or the tone in its place for the FM radio (or
// nothing when the radio cannot be switched on), nothing for a type it does
// not know.
void SoundJudge::_JudgeStart(long step, std::vector<Violation>* violations) {
    m_starting = false;
    if (m_unsure) return;
    ++m_judgedStarts;
    const long type = m_startingType;
    const bool known = type >= kSoundRing && type <= kSoundFmRadio;
    bool fits = known ? m_starts.size() == 1 || (type == kSoundFmRadio && m_starts.empty()) : m_starts.empty();
    for (const std::string& start : m_starts) fits = fits && StartFits(type, m_asked, m_call, start);
    if (fits) return;
    std::string started;
    for (const std::string& start : m_starts) started += (started.empty() ? "" : "; ") + start;
    violations->push_back({"sound-start",
                           "a sound of type " + std::to_string(type) + " for \"" + m_asked + "\"" +
                               (m_call ? " during a call" : "") + " started " +
                               (started.empty() ? "nothing" : started),
                           step,
                           {}});
}

void SoundJudge::_Started(LocalMs elapsed) {
    m_playing = true;
    m_paused = false;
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

// A pause or resume due by now that has not come is reported once.
void SoundJudge::_JudgeCallAnswered(LocalMs elapsed, long step, std::vector<Violation>* violations) {
    if (m_unsure) return;
    if (elapsed > m_pauseDue) {
        violations->push_back({"sound-call", "a call began while an alert sound played, and the sound did not pause", step, {}});
        m_pauseDue = kNoDeadline;
    }
    if (elapsed > m_resumeDue) {
        violations->push_back({"sound-call", "the call ended while an alert sound was paused or playing, and it did not resume",
                               step, {}});
        m_resumeDue = kNoDeadline;
    }
}

// A pause or stop switches off the radio its sound switched on, before its
// status says so.
void SoundJudge::_JudgeRadioOff(const char* what, long step, std::vector<Violation>* violations) {
    if (!m_radioOfSound || m_unsure) return;
    m_radioOfSound = false;
    violations->push_back(
        {"radio-off", std::string("the FM radio an alert sound switched on is still on at its ") + what, step, {}});
}

void SoundJudge::Unsure() { m_unsure = true; }

// Any change of the call state that leaves a call pauses a playing sound;
// the end of every call resumes a sound that is playing or paused, both soon
// after the phone's change.
void SoundJudge::CallState(const std::string& state, LocalMs elapsed, bool judged) {
    const int bits = state == "incoming" ? 1 : state == "talking" ? 2 : state == "both" ? 3 : 0;
    const bool changed = bits != m_callBits;
    m_callBits = bits;
    m_call = bits != 0;
    if (!changed || !judged || m_callDeaf || !m_playing || m_unsure) return;
    if (m_call && !m_paused) m_pauseDue = elapsed + kCallGrace;
    if (!m_call) m_resumeDue = elapsed + kCallGrace;
}

void SoundJudge::InstanceEnded() {
    m_unsure = true;
    m_playing = m_stopped = m_paused = m_callDeaf = m_radioOfSound = false;
    m_pauseDue = m_resumeDue = kNoDeadline;
}

void SoundJudge::Reached(LocalMs elapsed, long step, std::vector<Violation>* violations) {
    _FinishStop(elapsed, false, violations);
    if (m_unsure || !m_playing) m_pauseDue = m_resumeDue = kNoDeadline;
    _JudgeCallAnswered(elapsed, step, violations);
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
