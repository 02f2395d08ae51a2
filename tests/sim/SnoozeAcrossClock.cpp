#include "SnoozeAcrossClock.h"

namespace qvsimcheck {

namespace {

// The arming reads the local time, up to two seconds after the showing.
constexpr LocalMs kArmDelay = 2 * kSecond;

LocalMs FloorToSecond(LocalMs t) { return t >= 0 ? t / kSecond * kSecond : -((-t + kSecond - 1) / kSecond) * kSecond; }

}  // namespace

NextShowing NextSnoozeShowing(Showing previous, LocalMs interval, const std::vector<SnoozeBreak>& breaks) {
    // The system holds the timer at a local time, known to within the arming's
    // delay until a re-arm sets it exactly; local time runs `offset` ahead of
    // elapsed time until the next break.
    LocalMs heldEarliest = FloorToSecond(previous.local) + interval;
    LocalMs heldLatest = heldEarliest + kArmDelay;
    LocalMs offset = previous.local - previous.elapsed;
    NextShowing next{NextShowing::Due, heldEarliest - offset, heldLatest - offset};
    for (const SnoozeBreak& b : breaks) {
        if (b.elapsed < previous.elapsed) continue;
        if (b.elapsed <= previous.elapsed + kSnoozeArmSlack) return {NextShowing::Unknown};
        if (b.elapsed > heldLatest - offset + kSnoozeArmSlack) break;  // it had fired
        if (b.elapsed >= heldEarliest - offset - kSnoozeArmSlack) return {NextShowing::Unknown};
        if (b.kind == SnoozeBreak::Unsure) return {NextShowing::Unknown};
        if (b.kind != SnoozeBreak::ClockSet) return {NextShowing::Never, 0, 0, true};
        // Re-armed from the new local time (to the second), unless that falls
        // in the minute already held.
        const LocalMs rearmed = FloorToSecond(b.local) + interval;
        const bool sameEarliest = FloorToMinute(rearmed) == FloorToMinute(heldEarliest);
        const bool sameLatest = FloorToMinute(rearmed) == FloorToMinute(heldLatest);
        if (sameEarliest != sameLatest) return {NextShowing::Unknown};
        if (!sameEarliest) heldEarliest = heldLatest = rearmed;
        offset = b.local - b.elapsed;
        next.due = heldEarliest - offset;
        next.latest = heldLatest - offset;
        next.moved = true;
    }
    return next;
}

}  // namespace qvsimcheck
