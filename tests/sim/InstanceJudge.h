// The instance judge of the randomized simulation: after each step one
// instance of the service runs (a process started more than five seconds ago
// counts), and once the phone has booted it and it was not closed just now,
// the service runs at all. The replay (Oracle.cpp) follows the processes and
// the instance and says, through the judging gate, when the rules promise either.
#pragma once

#include <map>
#include <vector>

#include "CivilTime.h"
#include "Oracle.h"

namespace qvsimcheck {

struct InstanceMoment {
    LocalMs now = 0;
    long step = -1;
    const std::map<long, LocalMs>* running = nullptr;  // the service's processes still running, with their start
    bool countJudged = false;  // one instance is promised now
    bool upJudged = false;     // the service running is promised now, once there was an instance
    bool everRan = false;      // an instance has run
    bool instanceRunning = false;
    LocalMs lastClose = 0;     // when the script last closed the instance's window
};

class InstanceJudge {
public:
    void AfterStep(const InstanceMoment& moment, std::vector<Violation>* violations) const;
};

}  // namespace qvsimcheck
