// What failed platform calls may cost the alarms, as the oracle judges it.
// The replay (Oracle.cpp) opens an episode when a `fail` is armed with no
// other armed, adds each armed call's count of failures to it, and closes its
// arming when the last is disarmed. Every alarm minute due while it is armed,
// and each alarm's first due minute after, is exposed to the episode; the
// rest of the run is held to the ordinary rules.
//
// The rules with the service's mends of failure handling: a single failed
// call costs at most the alert it hits. A ring that comes may come late by
// the documented retries (a forward posted again 100 ms apart, the watch ten
// seconds after a timer start that was lost, a refused timer or a failed list
// read tried again a minute later), and the evaluation still rings an alarm
// up to five minutes after its minute; so an exposed minute is met by a ring
// within six minutes of it. An episode's exposed minutes that did not ring
// must be no more than the calls it made fail, counting none of those that
// cost no ring (FaultCalls.h), however often they fail.
//
// A stretch is an episode of one call armed to fail at most kLongestStretch
// times. It is held to more: after the stretch, every alarm due rings on time
// (its first minute after is not exposed), and every alarm minute due during
// it rings within the window above or is said lost by the service ("Alarm
// lost, REASON: NAME ID"); none may go missing unsaid,
// whatever the call.
//
// What no count can bound is left alone: any other call armed to fail more
// often than the episode has exposed minutes is judged only by that count,
// so such a fault that persists for good promises nothing here; the snooze series and
// memorial-day notices of an episode are not judged (the replay stops
// judging them when a fault is armed).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CivilTime.h"

namespace qvsimcheck {

constexpr LocalMs kFaultRingWindow = 6 * kMinute;
// The longest run of failures of one call that is judged as a stretch.
constexpr unsigned long kLongestStretch = 20;

class FaultEpisodes {
public:
    // A new episode when none is armed; then `count` failures of `call` added to it.
    void Armed(const std::string& call, unsigned long count, LocalMs now);
    // The last armed call was disarmed: the episode's arming ends.
    void Disarmed(LocalMs now);
    // The episode armed now or closed last; -1 before the first.
    int Current() const { return static_cast<int>(m_episodes.size()) - 1; }
    // Whether the episode armed now or closed last is a stretch.
    bool CurrentIsStretch() const { return !m_episodes.empty() && _IsStretch(m_episodes.back()); }
    // Whether the episode armed now or closed last armed a call whose failure
    // the service mends only when it next reads the settings.
    bool CurrentHealsAtNextRead() const { return !m_episodes.empty() && m_episodes.back().healsAtNextRead; }
    // When the last episode whose arming has ended ended; none before the first.
    std::optional<LocalMs> LastEnded() const;
    // The stretches of each call, counted once each.
    std::map<std::string, long> StretchesOfEachCall() const;
    // The complaint when the minutes of `episode` that did not ring (as
    // stamps) are more than its failed calls could cost.
    std::optional<std::string> Judge(int episode, const std::vector<std::string>& missing) const;

private:
    struct Episode {
        LocalMs from = 0;
        LocalMs to = 0;
        unsigned long failures = 0;  // of the calls that can cost a ring
        std::vector<std::string> calls;  // "CALL xCOUNT", as armed
        std::string firstCall;
        unsigned long armedCount = 0;  // every failure armed, of every call
        bool healsAtNextRead = false;
    };
    static bool _IsStretch(const Episode& e) { return e.calls.size() == 1 && e.armedCount <= kLongestStretch; }
    std::vector<Episode> m_episodes;
    bool m_open = false;
};

}  // namespace qvsimcheck
