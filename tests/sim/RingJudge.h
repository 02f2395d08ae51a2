// The ring judge of the randomized simulation: every alarm minute that had to
// ring takes one ring of its alarm in that minute, and nothing rings that is
// off, deleted or changed away, outside its five-minute window, or twice for
// one minute. Minutes a failed call may have cost are held to the fault
// judge's window and count instead (FaultJudge.h); a minute lost with no
// fault is a "heal" failure for three days after the last one.
// The replay (Oracle.cpp) tells it each minute that falls due as the script's
// time passes, each ring and each loss the service printed, and what the
// settings said of the alarm when it rang.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CivilTime.h"
#include "ClockRules.h"
#include "FaultJudge.h"
#include "Oracle.h"

namespace qvsimcheck {

// An alarm minute that had to ring.
struct DueMinute {
    std::string alarm;
    LocalMs minute;
    bool afterFault;      // within three days after a fault was disarmed
    long step;            // the step whose time passed the minute
    std::string name;     // the alarm's name then, when plain enough to expect
    int episode = -1;     // the fault episode it is exposed to, if any
    LocalMs elapsed = 0;  // when the minute came in the run (local times repeat after a clock set back)
};

// What the settings said of an alarm that rang.
struct AlarmAtRing {
    enum { Missing, Unfollowed, Known } state;
    AlarmTiming timing;
};

class RingJudge {
public:
    void Due(DueMinute minute) { m_due.push_back(std::move(minute)); }
    // The service printed the alarm's ring at local time `local`.
    void Rang(const std::string& alarm, LocalMs local, LocalMs elapsed);
    // That ring held to the alarm's values; `span` counts the clock's changes,
    // which let a minute ring again.
    void JudgeRing(const std::string& alarm, LocalMs local, const AlarmAtRing& settings, long span, long step,
                   std::vector<Violation>* violations);
    // The service said it lost the alarm's fire.
    void Lost(const std::string& alarm, LocalMs local, LocalMs elapsed) { m_losses.push_back({alarm, local, elapsed}); }

    // The run ended: each minute due is matched with a ring.
    void Finish(const FaultEpisodes& faults, Verdict* verdict);

private:
    struct Ring {
        std::string alarm;
        LocalMs local;
        LocalMs elapsed;
    };
    std::vector<DueMinute> m_due;
    std::vector<Ring> m_rings;
    std::vector<Ring> m_losses;
    std::set<std::string> m_ringsOfOccurrence;
};

}  // namespace qvsimcheck
