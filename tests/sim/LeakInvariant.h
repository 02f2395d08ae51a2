// The leak invariant of the randomized simulation. qvsim's `resources` tells
// what the handset holds; the answer given right after the service's first
// boot is the baseline. At a quiet moment later (no fault armed, the service
// running) the service holds exactly as many kernel handles, windows and
// registry key handles again, and at no moment is anything held for a process
// that has ended. Menus and icons come and go with the alerts, which may
// rightly outlive the quiet moment (one snoozed at a zone change is never
// shown again), so of them only this is asked: the service, when no call
// failed in its life, holds as many menus as icons, each alert one of each.
// The oracle feeds it each answer and says which process is the service and
// whether the moment is quiet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Oracle.h"

namespace qvsimcheck {

struct ProcessHeld {
    long pid = 0;
    std::string path;
    long handles = 0;
    long windows = 0;
    long keys = 0;
    long menus = -1;  // -1: not printed
    long icons = -1;
};

struct HeldResources {
    std::vector<ProcessHeld> processes;
    long endedWindows = 0;
    long endedKeys = 0;
    long notifications = 0;
    long bubbles = 0;
};

// The answer of `resources` among the lines a step printed; nullopt when the
// step printed none, or not the whole of it.
std::optional<HeldResources> ReadResources(const std::vector<std::string>& lines);

// What the oracle knows of the moment `resources` was asked.
struct LeakMoment {
    long servicePid = -1;      // the process of the running instance, -1: none known
    bool quiet = false;        // the service must be back at its baseline now
    bool faultFree = false;    // no platform call was made to fail in the instance's life
    std::string when;          // the moment, for the messages
    long step = -1;            // the step of the script that asked
};

class LeakInvariant {
public:
    void Observe(const HeldResources& held, const LeakMoment& moment, std::vector<Violation>* violations);

    long judgedQuietMoments() const { return m_judged; }

private:
    std::optional<ProcessHeld> m_baseline;
    bool m_first = true;
    long m_judged = 0;
};

}  // namespace qvsimcheck
