// Whether the oracle may judge something now, and if not, why. The replay
// (Oracle.cpp) raises and clears the reasons as the life goes on; each kind
// of judgement names the reasons that keep it from judging (the sets in
// `judging` below), so one place says what is judged when, and a verdict can
// count what was left unjudged by its reason.
#pragma once

#include <cstdint>
#include <optional>

#include "CivilTime.h"

namespace qvsimcheck {

// Why something is not judged now.
enum class Reason {
    NotBooted,           // the phone has not booted the service yet
    ClockSetUntold,      // `time` moved the clock under the running service, which was not told
    InstancesUnbounded,  // a start could not make the mutex or find the window for good:
                         // instances of their own live on after the fault
    ClockChangeUnheard,  // a clock or zone change came while the service's registration for
                         // them may have failed; it keeps its own idea of the time until it starts afresh
    FaultArmed,          // a platform call is armed to fail
    FaultJustEnded,      // the last armed call was disarmed less than a minute ago
    SettingsUnreadSinceFault,  // a call failed, and the service has not read the settings since
    InstanceMetFault,    // the running instance lived through a failed call
    NoInstance,          // no instance of the service is running
    kCount
};

using Reasons = uint32_t;
constexpr Reasons Of(Reason r) { return Reasons{1} << static_cast<int>(r); }
const char* NameOf(Reason r);

// What keeps each kind of judgement from judging.
namespace judging {
// A moment's doubts: the clock or the instances may be other than the oracle knows.
constexpr Reasons kDoubts = Of(Reason::ClockSetUntold) | Of(Reason::InstancesUnbounded) | Of(Reason::ClockChangeUnheard);
// An alarm minute that must ring.
constexpr Reasons kDueMinutes = Of(Reason::NotBooted) | kDoubts;
// A ring or a notice that came.
constexpr Reasons kFires = Of(Reason::SettingsUnreadSinceFault) | kDoubts;
// A memorial day's notices from a new start of its series.
constexpr Reasons kNewNoticeSeries = Of(Reason::FaultArmed) | kDoubts;
// An alert's snooze series and the delete its dismissal demands.
constexpr Reasons kAlertsAndDeletes = Of(Reason::SettingsUnreadSinceFault);
// One instance running after each step.
constexpr Reasons kInstanceCount = Of(Reason::FaultArmed) | Of(Reason::FaultJustEnded) | kDoubts;
// The service running after each step.
constexpr Reasons kServiceUp = kInstanceCount | Of(Reason::NotBooted) | Of(Reason::InstanceMetFault);
// The notifications a final `notifications` lists; each pending once; the timers they hold.
constexpr Reasons kPendingList = Of(Reason::NotBooted) | kDoubts;
constexpr Reasons kPendingTwins = kPendingList | Of(Reason::InstanceMetFault);
constexpr Reasons kPendingTimers = kPendingTwins | Of(Reason::SettingsUnreadSinceFault) | Of(Reason::NoInstance);
// A `resources` answer held to the boot's.
constexpr Reasons kQuietEnd = Of(Reason::NotBooted) | Of(Reason::ClockSetUntold) | Of(Reason::InstancesUnbounded) |
                              Of(Reason::FaultArmed) | Of(Reason::NoInstance);
}  // namespace judging

class JudgingGate {
public:
    void Raise(Reason r) { m_held |= Of(r); }
    void Clear(Reason r) { m_held &= ~Of(r); }
    void Set(Reason r, bool held) { held ? Raise(r) : Clear(r); }
    bool Holds(Reason r) const { return (m_held & Of(r)) != 0; }

    // The last armed call was disarmed at `now`: for a minute after, the
    // instances may still be settling.
    void FaultEnded(LocalMs now) {
        m_faultEnded = now;
        m_faultEverEnded = true;
    }

    // The first of `blockers` that holds at `now`, if any.
    std::optional<Reason> WhyNot(Reasons blockers, LocalMs now) const;
    bool May(Reasons blockers, LocalMs now) const { return !WhyNot(blockers, now); }

private:
    Reasons m_held = Of(Reason::NotBooted) | Of(Reason::NoInstance);
    LocalMs m_faultEnded = 0;
    bool m_faultEverEnded = false;
};

}  // namespace qvsimcheck
