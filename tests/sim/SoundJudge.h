// The sound judge of the randomized simulation: follows the service's alert
// sound through what it prints (the sound manager's trace lines, the sound and
// radio events, the "RingPlaying" writes) and holds it to the sound rules:
// - each start of a sound (at `Play`, and again at `Resume`) starts what its
//   type asks: the library's alarm script for a tone (its ring-tone script
//   during a call), the ring-tone script for vibration and system sounds, the
//   radio on the asked frequency or the default tone in its place, and
//   nothing for a type it does not know;
// - a call that begins pauses a playing sound, and the end of the call
//   resumes it, at once;
// - a sound ends by itself 45 seconds after it started, at the first
//   one-second tick that counts 45 or more, and never earlier by that tick;
// - a radio the sound switched on is switched off at its pause and its stop;
// - "RingPlaying" is written 1 when a ring-tone sound starts and 0 when it
//   stops, and never for the other kinds (a radio alert that fell back to the
//   tone writes only the 0 at its stop).
// The oracle feeds it every printed line at the script's elapsed time and
// tells it when a sound cannot be judged: a platform call made to fail, or
// the instance that played it ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CivilTime.h"
#include "Oracle.h"

namespace qvsimcheck {

class SoundJudge {
public:
    // One printed line: a debug-port line, or a handset event after its time.
    void Observe(const std::string& what, LocalMs elapsed, long step, std::vector<Violation>* violations);
    // The sound now playing, if any, is left unjudged.
    void Unsure();
    // The call state the phone was told at `elapsed` (`incoming`, `talking`,
    // `both` or `end`); with `judged` (no platform call is made to fail), the
    // service's answer to it is judged, unless the instance said it could not
    // watch the call state.
    void CallState(const std::string& state, LocalMs elapsed, bool judged);
    // The instance ended: its sound manager, and whatever it played, went with it.
    void InstanceEnded();
    // The script's time reached `elapsed`: a sound still playing past its end
    // is reported once.
    void Reached(LocalMs elapsed, long step, std::vector<Violation>* violations);

    // The run ended: a stop still waiting for its writes is judged now.
    void Finish(LocalMs elapsed, std::vector<Violation>* violations);

    long judgedSounds() const { return m_judged; }
    long judgedStarts() const { return m_judgedStarts; }

private:
    void _Starting(long type);
    void _JudgeStart(long step, std::vector<Violation>* violations);
    void _Started(LocalMs elapsed);
    void _JudgeCallAnswered(LocalMs elapsed, long step, std::vector<Violation>* violations);
    void _Stopped(LocalMs elapsed, long step, std::vector<Violation>* violations);
    void _FinishStop(LocalMs elapsed, bool now, std::vector<Violation>* violations);
    void _JudgeRadioOff(const char* what, long step, std::vector<Violation>* violations);

    bool m_playing = false;     // the manager's status is playing or paused
    bool m_stopped = false;     // a sound stopped and its last writes are awaited
    LocalMs m_stoppedAt = 0;
    long m_stopStep = -1;
    long m_startType = -1;      // the type the sound started with
    long m_stopAfterTick = -1;  // the tick count the last `Stop` came right after, -1: none
    bool m_unsure = false;      // the current sound is not judged
    bool m_overdueTold = false;  // its overrun has been reported
    LocalMs m_startedAt = 0;
    long m_type = -1;            // the type of the last `Play`, as it traced it
    long m_typeOfSound = -1;     // the type the playing sound has now
    long m_ringWrites1 = 0;      // "RingPlaying" 1 written since the last `Play`
    long m_ringWrites0 = 0;      // "RingPlaying" 0 written since the sound's start
    long m_lastTick = -1;        // the tick count traced just before, -1: another line came between
    long m_judged = 0;

    bool m_starting = false;            // a `Play` or `Resume` is starting its sound
    long m_startingType = -1;
    std::string m_asked;                // the sound the last accepted `Play` was given
    std::vector<std::string> m_starts;  // the sound and radio starts printed since
    bool m_call = false;                // a call rings in or is talked
    int m_callBits = 0;                 // 1 incoming, 2 talking
    bool m_callDeaf = false;            // the instance could not watch the call state
    bool m_paused = false;
    bool m_radioOfSound = false;        // the radio this sound switched on is on
    static constexpr LocalMs kNoDeadline = INT64_MAX;
    LocalMs m_pauseDue = kNoDeadline;   // by when a call's start must have paused the sound
    LocalMs m_resumeDue = kNoDeadline;  // by when a call's end must have resumed it
    long m_judgedStarts = 0;
};

}  // namespace qvsimcheck
