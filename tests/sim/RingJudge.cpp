/*
 * Judges rings in two passes. JudgeRing looks at one ring as it comes and reports it at once if
 * the alarm could not ring then or has already rung for that minute, while Rang stores the ring
 * for later. Finish goes the other way, from each stored due minute to a ring that answers it, so
 * it has to run after the whole replay. Minutes missing under a fault are gathered by episode and
 * left to FaultEpisodes to judge.
 */
#include "RingJudge.h"

#include <algorithm>
#include <map>

#include "ScriptText.h"

namespace qvsimcheck {

void RingJudge::Rang(const std::string& alarm, LocalMs local, LocalMs elapsed) {
    m_rings.push_back({alarm, local, elapsed});
}

void RingJudge::JudgeRing(const std::string& alarm, LocalMs t, const AlarmAtRing& settings, long span, long step,
                          std::vector<Violation>* violations) {
    if (settings.state == AlarmAtRing::Missing) {
        violations->push_back({"ring-extra", "alarm " + alarm + " rang at " + FormatStamp(t) + " but there is no such alarm", step});
        return;
    }
    if (settings.state == AlarmAtRing::Unfollowed) return;
    const AlarmTiming& timing = settings.timing;
    if (!MayRingAt(timing, t)) {
        violations->push_back({"ring-extra", "alarm " + alarm + " rang at " + FormatStamp(t) + " (" + (timing.on() ? "on" : "off") +
                                                 ", due " + std::to_string(timing.hour) + ":" + std::to_string(timing.minute) +
                                                 (timing.weekly() ? ", weekly mask " + std::to_string(timing.mask) : "") + ")",
                               step});
        return;
    }
    // A late ring is traced back to the minute it was due: for a ring at 07:02:10 that MinutesPast
    // puts 2 minutes late, 07:02:00 less 2 minutes gives 07:00:00. A ring of the same alarm at
    // 07:03, 3 minutes late, makes the same key within one span and is reported as the second.
    const LocalMs occurrence = FloorToMinute(t) - MinutesPast(timing, t) * kMinute;
    const std::string key = alarm + "/" + std::to_string(span) + "/" + std::to_string(occurrence);
    if (!m_ringsOfOccurrence.insert(key).second)
        violations->push_back({"ring-twice", "alarm " + alarm + " rang again at " + FormatStamp(t) + " for its minute " +
                                                 FormatStamp(occurrence),
                               step});
}

// Each minute that had to ring takes one ring of its alarm in that minute;
// a second ring for the same minute is the business of the ring-twice check.
void RingJudge::Finish(const FaultEpisodes& faults, Verdict* verdict) {
    std::vector<bool> taken(m_rings.size(), false);
    std::map<int, std::vector<std::string>> missingOfEpisode;
    std::map<int, long> firstMissingStep;
    for (const DueMinute& due : m_due) {
        ++verdict->judgedRings;
        if (due.episode >= 0) ++verdict->judgedRingsUnderFaults;
        const LocalMs window = due.episode >= 0 ? kFaultRingWindow : kMinute;
        bool rang = false;
        for (size_t i = 0; i < m_rings.size() && !rang; ++i) {
            const Ring& ring = m_rings[i];
            // Elapsed time is checked beside local time because a clock set back brings the same
            // local minute round again; it has a second of slack at either end, local time none.
            // For 07:00 without a fault, a ring at 07:01:00 is already too late.
            if (taken[i] || ring.alarm != due.alarm || ring.local < due.minute || ring.local >= due.minute + window ||
                ring.elapsed < due.elapsed - kSecond || ring.elapsed >= due.elapsed + window + kSecond)
                continue;
            // A ring answers one due minute only, so two due minutes need two rings.
            taken[i] = true;
            rang = true;
        }
        if (rang) continue;
        // A minute exposed to failed calls may instead be said lost.
        const auto said = std::find_if(m_losses.begin(), m_losses.end(), [&](const Ring& loss) {
            return loss.alarm == due.alarm && loss.elapsed >= due.elapsed - kSecond &&
                   loss.elapsed < due.elapsed + window + kSecond;
        });
        // Without an episode a printed loss is no excuse, and the minute goes on to be reported.
        if (due.episode >= 0 && said != m_losses.end()) continue;
        if (due.episode >= 0) {
            if (!missingOfEpisode.count(due.episode)) firstMissingStep[due.episode] = due.step;
            missingOfEpisode[due.episode].push_back("alarm " + due.alarm + " " + FormatStamp(due.minute));
            continue;
        }
        std::vector<std::string> expects;
        if (!due.name.empty()) expects.push_back(Quoted("OnFireAlarm: " + due.name + " " + due.alarm));
        verdict->violations.push_back({due.afterFault ? "heal" : "ring-missing",
                                       "alarm " + due.alarm + " due at " + FormatStamp(due.minute) + " did not ring" +
                                           (due.afterFault ? " (a platform call had failed before)" : ""),
                                       due.step, expects});
    }
    // One complaint covers the whole episode, placed at the step of its first missing minute.
    for (const auto& [episode, missing] : missingOfEpisode)
        if (const std::optional<std::string> complaint = faults.Judge(episode, missing))
            verdict->violations.push_back({"fault-cost", *complaint, firstMissingStep[episode], {}});
    verdict->judgedStretches = faults.StretchesOfEachCall();
}

}  // namespace qvsimcheck
