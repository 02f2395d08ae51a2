// What becomes of an alarm alert's snooze timer when the phone's clock is set,
// its time zone changes or the service's instance ends, as the oracle judges
// it. The oracle's replay (Oracle.cpp) records these moments on each alert
// and asks here when the alert's next showing is due.
//
// The rules: a snooze timer is a notification the system holds at a local
// time, one interval after the showing that armed it. Setting the clock
// (forward or back) re-arms a pending one for one full interval from the
// moment of the change, whatever part of it had run; but a new time in the
// same minute as the one held is no change, and the held time stays with its
// own seconds. A time-zone change drops every pending snooze timer, so a
// snoozed alert keeps its record but is never shown again; an alert does not
// outlive its instance, so a close and start of the service ends its series
// too. A timer that had already fired, or an alert left with no timer (five
// showings, no snooze), is not touched.
#pragma once

#include <vector>

#include "CivilTime.h"

namespace qvsimcheck {

// A moment that touches every pending snooze timer of an instance: its
// elapsed time (the script's waits added up, which clock changes do not move)
// and the local time just after it.
struct SnoozeBreak {
    enum Kind {
        ClockSet,
        ZoneChanged,
        InstanceEnded,
        Unsure,  // a clock or zone change the service may not have been told of
    } kind;
    LocalMs elapsed;
    LocalMs local;
};

// One showing of an alert (or its fire), at an elapsed and a local time.
struct Showing {
    LocalMs elapsed;
    LocalMs local;
};

struct NextShowing {
    enum State {
        Due,      // the next showing falls at elapsed time `due`
        Never,    // the timer was dropped: the alert is not shown again
        Unknown,  // a break fell too close to the arming or the expiry to say
    } state;
    LocalMs due = 0;     // the earliest it can be
    LocalMs latest = 0;  // the latest the timer can be held for (the arming came up to two seconds late)
    bool moved = false;  // a break decided it (the showing is judged across a change)
};

// How far the arming of a snooze timer can come after the showing that arms
// it (the sound is started first, and the FM radio takes up to two seconds),
// and how close to an expiry a break must not come for the oracle to judge.
constexpr LocalMs kSnoozeArmSlack = 3 * kSecond;

// The showing that follows `previous` for an alert whose timer runs
// `interval`, given the breaks of its instance in time order.
NextShowing NextSnoozeShowing(Showing previous, LocalMs interval, const std::vector<SnoozeBreak>& breaks);

}  // namespace qvsimcheck
