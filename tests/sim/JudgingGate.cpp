/*
 * Tells a caller which reason, if any, keeps a judgement from being made now, and gives each
 * reason a printable name.
 */
#include "JudgingGate.h"

namespace qvsimcheck {

std::optional<Reason> JudgingGate::WhyNot(Reasons blockers, LocalMs now) const {
    Reasons held = m_held;
    // Worked out from the time on a local copy, so it lapses by itself: a fault that ended exactly
    // kMinute ago no longer blocks.
    if (m_faultEverEnded && now - m_faultEnded < kMinute) held |= Of(Reason::FaultJustEnded);
    // When several blockers hold, the one with the lowest enumerator value is returned.
    for (int r = 0; r < static_cast<int>(Reason::kCount); ++r)
        if (blockers & held & Of(static_cast<Reason>(r))) return static_cast<Reason>(r);
    return std::nullopt;
}

const char* NameOf(Reason r) {
    switch (r) {
        case Reason::NotBooted: return "not booted";
        case Reason::ClockSetUntold: return "clock set untold";
        case Reason::InstancesUnbounded: return "instances unbounded";
        case Reason::ClockChangeUnheard: return "clock change unheard";
        case Reason::FaultArmed: return "fault armed";
        case Reason::FaultJustEnded: return "fault just ended";
        case Reason::SettingsUnreadSinceFault: return "settings unread since a fault";
        case Reason::InstanceMetFault: return "instance met a fault";
        case Reason::NoInstance: return "no instance";
        // The bound of the loop above, not a reason: it falls through to "?".
        case Reason::kCount: break;
    }
    return "?";
}

}  // namespace qvsimcheck
