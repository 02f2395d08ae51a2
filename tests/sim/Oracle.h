// The oracle of the randomized simulation: replays a generated script step by
// step beside what qvsim printed for it, keeps a small model of the phone's
// world (the clock and zone, the Clock's settings, the service's instances,
// the armed faults), and tells the judges of each family of rules (rings,
// snoozes, one-time deletes, instances, memorial-day notices, the pending
// notifications, faults, leaks, sounds) what happened; the judging gate
// (JudgingGate.h) says what may be judged when. It reads only the script and
// the printed lines; it shares no code with the service or the handset.
//
// What it cannot judge exactly it leaves alone: an alarm or memorial day whose
// values are odd, the snoozes, notices and extra rings around a failed
// platform call (the rings a failed call may cost are held to its count, see
// FaultJudge.h). Everything else is held to the rules.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qvsimcheck {

struct Violation {
    Violation() = default;
    Violation(std::string invariant_, std::string message_, long step_ = -1, std::vector<std::string> expects_ = {})
        : invariant(std::move(invariant_)), message(std::move(message_)), step(step_), expects(std::move(expects_)) {}

    std::string invariant;  // a short name: ring-missing, ring-extra, snooze, ...
    std::string message;
    long step = -1;  // the step of the script it shows after, -1 for none
    // What holds after that step once the fault is mended, as qvsim
    // expectations (the words after "expect"); empty where none can be said.
    std::vector<std::string> expects;
};

struct Verdict {
    std::vector<Violation> violations;
    long judgedRings = 0;      // alarm minutes that had to ring
    long judgedRingsUnderFaults = 0;  // of them, those a failed platform call may have cost
    long judgedNotices = 0;    // memorial-day notices that had to be given
    long judgedSnoozes = 0;    // snooze showings that had to come back
    long judgedQuietEnds = 0;  // quiet moments the service was held to its baseline at
    long judgedSnoozeBreaks = 0;  // of snooze timers, those judged across a clock set, zone change or restart
    long judgedSounds = 0;     // alert sounds held to their length and "RingPlaying" writes
    long judgedSoundStarts = 0;  // starts of a sound (at its play and each resume) held to its type
    // What the alert judges beside the sound's length held to the rules, by rule.
    std::map<std::string, long> judgedAlertRules;
    long observedFires = 0;
    // The stretches of failures of one call the rings were judged across, by call.
    std::map<std::string, long> judgedStretches;
    // Alarm minutes that came due, and rings that came, while the oracle could
    // not judge them, by the reason it could not (JudgingGate.h names them).
    std::map<std::string, long> unjudgedMinutes;
    std::map<std::string, long> unjudgedFires;
    long simulatedMinutes = 0;
};

Verdict Judge(const std::string& script, const std::string& output);

}  // namespace qvsimcheck
