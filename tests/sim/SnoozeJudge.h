// The snooze judge of the randomized simulation: follows each alarm alert
// from the bubble its fire shows through the snooze expiries that show it
// again, and holds its series to the rules: each showing one interval after
// the one before (moved or dropped by a clock set, zone change or restart as
// SnoozeAcrossClock.h says), at most five, none after a Dismiss or once the
// alarm's values changed. The replay (Oracle.cpp) hands it every debug line,
// the bubbles shown and taken away, each ring with the values it was judged
// against, the moments that break snooze timers, and the soft keys; it asks
// it which alert a Dismiss reached (for the one-time delete) and whether a
// snooze timer belongs to an alert.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CivilTime.h"
#include "ClockRules.h"
#include "Oracle.h"
#include "SnoozeAcrossClock.h"

namespace qvsimcheck {

struct Alert {
    static constexpr LocalMs kNever = std::numeric_limits<LocalMs>::max();
    int generation = 0;
    uint32_t id = 0;
    std::string alarm;
    AlarmTiming timing;
    bool judged = false;
    LocalMs fired = 0;  // these times count the script's waits, which clock changes do not move
    LocalMs firedLocal = 0;
    LocalMs judgedUntil = kNever;
    LocalMs dismissed = kNever;
    std::vector<Showing> reshows;
    std::vector<SnoozeBreak> breaks;  // clock sets, zone changes and the end of its instance
    bool gone = false;  // the shell refused a re-show: the service dropped it
};

// What an alarm's values were at an elapsed time, as the settings model says.
using TimingAt = std::function<std::optional<TimingSince>(const std::string& alarm, LocalMs elapsed)>;

class SnoozeJudge {
public:
    // A debug line the service printed, in the running instance `generation`.
    void DebugLine(const std::string& line, int generation, long step, std::vector<Violation>* violations);
    // The alarm's ring was printed; `timing`: the values it was judged
    // against, none when it was not judged.
    void Rang(const std::string& alarm, const std::optional<AlarmTiming>& timing);
    // The re-shows printed since the last moment came at local `local`.
    void Resolve(int generation, LocalMs local, LocalMs elapsed);
    // A bubble was shown; the first alarm-alert bubble after a ring is its
    // alert, judged when `judged` (the gate allows it) and the ring was.
    void Bubble(uint32_t id, int generation, LocalMs local, LocalMs elapsed, bool judged);
    void Unbubble(uint32_t id);
    // A moment that acts on every pending snooze timer of the instance.
    void Break(int generation, const SnoozeBreak& moment);
    // From `elapsed` on, no alert is judged (a call was made to fail).
    void EndJudging(LocalMs elapsed);
    // The user closed the bubble `id` (`newest dismiss`): its alert is judged up to here.
    void BubbleClosed(uint32_t id, int generation, LocalMs elapsed);
    // The user pressed Dismiss on bubble `id`: the alert it reached, if any.
    const Alert* Dismissed(uint32_t id, int generation, LocalMs elapsed);
    // Whether the instance `generation` showed an alert `id`.
    bool HasAlert(int generation, uint32_t id) const;

    // The run ended at `elapsed`: each judged alert's series against the rules.
    void Finish(LocalMs elapsed, long step, const TimingAt& timingAt, Verdict* verdict) const;

private:
    struct ShownBubble {
        uint32_t id;
        int generation;
    };
    Alert* _Find(int generation, uint32_t id);
    Alert* _Shown(uint32_t id, int generation);
    void _RemoveBubble(uint32_t id);

    std::vector<Alert> m_alerts;
    std::map<int, std::set<uint32_t>> m_alertIds;
    std::vector<ShownBubble> m_bubbles;
    std::vector<uint32_t> m_pendingReshows;  // alerts whose re-show was printed, awaiting its time
    bool m_awaitingBubble = false;
    std::string m_lastFireAlarm;
    std::optional<AlarmTiming> m_lastFireTiming;
    uint32_t m_snoozeTimerId = 0;
    uint32_t m_expiryJustLogged = 0;
    uint32_t m_reshowing = 0;  // the alert a snooze expiry is showing again
};

}  // namespace qvsimcheck
