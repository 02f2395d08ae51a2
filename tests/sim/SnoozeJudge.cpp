/*
 * Turns the service's log and the replay's events into one record per alarm alert, then compares
 * each record with a computed series when the run ends. A ring stores its alarm and values, the
 * next alarm bubble makes the record from them, and a logged re-show waits in a pending list until
 * Resolve gives it a time. Breaks, dismissals and closings are only noted on the record; Finish
 * weighs them. Calls must come in the order the events happened.
 */
#include "SnoozeJudge.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ScriptText.h"

namespace qvsimcheck {

namespace {

// An elapsed time as "+MM:SS" after `from`.
std::string After(LocalMs from, LocalMs t) {
    const LocalMs seconds = (t - from) / kSecond;
    char text[32];
    std::snprintf(text, sizeof text, "+%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace

void SnoozeJudge::DebugLine(const std::string& line, int generation, long step, std::vector<Violation>* violations) {
    // The snooze expiry whose line came just before this one, if any.
    const uint32_t expiryBefore = m_expiryJustLogged;
    // Cleared by every line, with or without the info prefix, so an expiry counts only for the
    // line directly after it.
    m_expiryJustLogged = 0;
    const std::string info = "[QV][A/I] ";
    const std::string text = line.starts_with(info) ? line.substr(info.size()) : "";
    if (text.starts_with("OnFireAlarm: ")) {
        m_awaitingBubble = true;
    } else if (text.starts_with("OnFireMDay: ")) {
        // Without this, an alarm ring whose bubble has not come would still be waiting, and a
        // later re-show's bubble could be taken for a new alert.
        m_awaitingBubble = false;
    } else if (text == "SHNotificationAdd failed") {
        m_awaitingBubble = false;
        // A refused re-show ends the alert; the bubble shown before stays.
        if (Alert* alert = m_reshowing ? _Find(generation, m_reshowing) : nullptr) alert->gone = true;
        m_pendingReshows.erase(std::remove(m_pendingReshows.begin(), m_pendingReshows.end(), m_reshowing),
                               m_pendingReshows.end());
        m_reshowing = 0;
    } else if (text.starts_with("PersTimer/Snooze(")) {
        m_snoozeTimerId = static_cast<uint32_t>(std::strtoul(text.c_str() + 17, nullptr, 16));
        m_expiryJustLogged = m_snoozeTimerId;
    } else if (text.starts_with("nSnoozeCount = ")) {
        const long count = std::strtol(text.c_str() + 15, nullptr, 10);
        if (count > 5)
            violations->push_back({"snooze-limit", "an alert came back a " + std::to_string(count) + "th time", step,
                                   {"no " + Quoted("nSnoozeCount = " + std::to_string(count))}});
        // The timer's id carries the alert's id in its lower 28 bits: 0x21000003 gives alert
        // 0x01000003. This line has no time, so Resolve fills it in.
        m_pendingReshows.push_back(m_snoozeTimerId & 0x0FFFFFFF);
        m_reshowing = m_snoozeTimerId & 0x0FFFFFFF;
    } else if (text == "Alarm settings changed, notification removed") {
        // Dropped at its expiry, as when its key cannot be read under a
        // failed call: the bubble stays, and a soft key on it does nothing.
        if (Alert* alert = expiryBefore ? _Find(generation, expiryBefore & 0x0FFFFFFF) : nullptr) alert->gone = true;
    }
}

void SnoozeJudge::Rang(const std::string& alarm, const std::optional<AlarmTiming>& timing) {
    m_lastFireAlarm = alarm;
    m_lastFireTiming = timing;
}

void SnoozeJudge::Resolve(int generation, LocalMs local, LocalMs elapsed) {
    for (const uint32_t alertId : m_pendingReshows)
        if (Alert* alert = _Find(generation, alertId)) alert->reshows.push_back({elapsed, local});
    m_pendingReshows.clear();
}

void SnoozeJudge::Bubble(uint32_t id, int generation, LocalMs local, LocalMs elapsed, bool judged) {
    _RemoveBubble(id);
    m_bubbles.push_back({id, generation});
    m_reshowing = 0;
    // A re-show's bubble normally stops here, as no ring awaits it. A bubble whose second hex
    // digit is not 1 stops too, but leaves the ring waiting.
    if (!m_awaitingBubble || (id & 0x0F000000) != 0x01000000) return;
    m_awaitingBubble = false;
    Alert alert;
    alert.generation = generation;
    alert.id = id;
    alert.alarm = m_lastFireAlarm;
    alert.fired = elapsed;
    alert.firedLocal = local;
    alert.judged = m_lastFireTiming.has_value() && judged;
    alert.timing = m_lastFireTiming.value_or(AlarmTiming{});
    m_alerts.push_back(alert);
    m_alertIds[generation].insert(id);
}

void SnoozeJudge::Unbubble(uint32_t id) { _RemoveBubble(id); }

void SnoozeJudge::Break(int generation, const SnoozeBreak& moment) {
    // Also noted on alerts whose series is over; NextSnoozeShowing skips breaks earlier than the
    // showing it starts from. It needs the list in time order, and nothing sorts it here.
    for (Alert& alert : m_alerts)
        if (alert.generation == generation) alert.breaks.push_back(moment);
}

void SnoozeJudge::EndJudging(LocalMs elapsed) {
    for (Alert& alert : m_alerts) alert.judgedUntil = std::min(alert.judgedUntil, elapsed);
}

void SnoozeJudge::BubbleClosed(uint32_t id, int generation, LocalMs elapsed) {
    if (Alert* alert = _Shown(id, generation)) alert->judgedUntil = std::min(alert->judgedUntil, elapsed);
}

const Alert* SnoozeJudge::Dismissed(uint32_t id, int generation, LocalMs elapsed) {
    Alert* alert = _Shown(id, generation);
    // The first press counts. Unlike a closed bubble, a dismissal does not end the judging: a
    // showing well after it is held against the alert.
    if (alert) alert->dismissed = std::min(alert->dismissed, elapsed);
    return alert;
}

bool SnoozeJudge::HasAlert(int generation, uint32_t id) const {
    const auto it = m_alertIds.find(generation);
    return it != m_alertIds.end() && it->second.count(id) > 0;
}

// The alert of a bubble the instance shows now, unless the service dropped it.
Alert* SnoozeJudge::_Shown(uint32_t id, int generation) {
    const auto bubble = std::find_if(m_bubbles.begin(), m_bubbles.end(), [id](const ShownBubble& b) { return b.id == id; });
    if (bubble == m_bubbles.end() || bubble->generation != generation) return nullptr;
    Alert* alert = _Find(generation, id);
    return alert && !alert->gone ? alert : nullptr;
}

Alert* SnoozeJudge::_Find(int generation, uint32_t id) {
    // Newest first, because an id may serve again within one instance. The pointer can go stale
    // when Bubble adds an alert, so it must not be kept.
    for (auto it = m_alerts.rbegin(); it != m_alerts.rend(); ++it)
        if (it->generation == generation && it->id == id) return &*it;
    return nullptr;
}

void SnoozeJudge::_RemoveBubble(uint32_t id) {
    m_bubbles.erase(std::remove_if(m_bubbles.begin(), m_bubbles.end(), [id](const ShownBubble& b) { return b.id == id; }),
                    m_bubbles.end());
}

void SnoozeJudge::Finish(LocalMs elapsed, long step, const TimingAt& timingAt, Verdict* verdict) const {
    for (const Alert& alert : m_alerts) {
        if (!alert.judged) continue;
        const std::optional<int64_t> interval = SnoozeSeconds(alert.timing.snooze);
        const LocalMs horizon = alert.judgedUntil == Alert::kNever ? elapsed : alert.judgedUntil;
        // The showings the rules demand, each one interval after the one
        // before (the timer is armed when the sound has started, which
        // can take the two seconds the FM radio is given to stop), and up
        // to when that list is the whole truth: to the horizon once the
        // series is over (five showings, dismissed, dropped for a change),
        // else only to where the oracle lost track of the alarm's values.
        std::vector<Showing> observed;
        for (const Showing& showing : alert.reshows)
            if (showing.elapsed <= horizon - 2 * kSecond) observed.push_back(showing);
        std::vector<LocalMs> expected;
        // How many observed showings can be held to the rules; cut to the expected count wherever
        // the outcome is open.
        size_t judgedShowings = observed.size();
        bool same = true;
        if (interval) {
            Showing previous{alert.fired, alert.firedLocal};
            for (int k = 1; k <= 5; ++k) {
                const NextShowing next = NextSnoozeShowing(previous, *interval * kSecond, alert.breaks);
                if (next.state == NextShowing::Unknown) {
                    judgedShowings = expected.size();
                    break;
                }
                // A dropped timer ends the expected list but leaves all observed showings judged,
                // so one that comes anyway is a violation.
                if (next.state == NextShowing::Never) {
                    if (alert.dismissed == Alert::kNever) ++verdict->judgedSnoozeBreaks;
                    break;
                }
                const LocalMs due = next.due;
                // Take a ring on a whole second at 100 s, an interval of 300 s and no break: due
                // is 400 s and latest 402 s. The showing is demanded only if the horizon is at
                // least 407 s and any dismissal comes after 405 s. A dismissal between 399 s and
                // 405 s leaves it open whether it came; an earlier one forbids it.
                if (next.latest + 3 * kSecond > horizon - 2 * kSecond || alert.dismissed <= next.latest + 3 * kSecond) {
                    if (alert.dismissed > due - kSecond) judgedShowings = expected.size();
                    break;
                }
                const std::optional<TimingSince> timing = timingAt(alert.alarm, due);
                if (!timing || timing->state == TimingSince::Unknown) {
                    judgedShowings = expected.size();
                    break;
                }
                // Once the values at the due time differ from those at the ring, the series is
                // over and further showings count as faults.
                if (timing->state == TimingSince::Gone || !(timing->timing == alert.timing)) break;
                expected.push_back(due);
                if (next.moved) ++verdict->judgedSnoozeBreaks;
                // Showings are matched by position; in the example above, the one due at 400 s
                // passes from 399 s to 405 s.
                const size_t i = expected.size() - 1;
                // A showing can also wait its turn behind another alert's
                // start (two seconds for the FM radio to stop).
                if (i >= observed.size() || observed[i].elapsed < due - kSecond ||
                    observed[i].elapsed > next.latest + 3 * kSecond) {
                    same = false;
                    break;
                }
                // The next showing is measured from when this one came, not from when it was due,
                // so small delays do not add up to a false fault.
                previous = observed[i];
            }
        }
        // Catches surplus showings: three observed against two expected fail, unless the third was
        // left open and the count cut to two. With no snooze interval nothing is expected, so a
        // single showing fails.
        if (same && std::min(judgedShowings, observed.size()) != expected.size()) same = false;
        verdict->judgedSnoozes += static_cast<long>(expected.size());
        if (same) continue;
        std::string text = "alert " + Hex(alert.id) + " of alarm " + alert.alarm + " (snooze " +
                           std::to_string(alert.timing.snooze) + ", rang " + FormatStamp(alert.firedLocal) +
                           ") came back at";
        for (const Showing& showing : observed) text.append(" ").append(After(alert.fired, showing.elapsed));
        text += observed.empty() ? " no time" : "";
        text += "; the rules say";
        for (LocalMs t : expected) text.append(" ").append(After(alert.fired, t));
        if (!alert.breaks.empty()) text += " (times after the ring; the clock or zone moved)";
        text += expected.empty() ? " never" : "";
        verdict->violations.push_back({"snooze", text, step});
    }
}

}  // namespace qvsimcheck
