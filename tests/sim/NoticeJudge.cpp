/*
 * Builds two lists for each life, the notices the rules call for and those the service gave, and
 * compares them in Finish. Evaluations and passing time fill the first, Noticed the second. Lives
 * stay in m_lives to the end, while m_current gives the index of the life an entry has now.
 * Judging stops by lowering judgedUntil, so what came before it still counts. The calls must come
 * in the order of the script, because a life's next occurrence only moves forward.
 */
#include "NoticeJudge.h"

#include <algorithm>


namespace qvsimcheck {

void NoticeJudge::StartLife(const std::string& name, const std::optional<MDayRule>& rule, const NotifiedMark& mark,
                            bool judged, LocalMs now, LocalMs elapsed, bool booted) {
    EndLife(name, elapsed);
    Life life;
    life.key = name;
    life.rule = rule;
    life.mark = mark;
    life.judged = rule.has_value() && judged;
    life.from = now;
    // A life that is not judged is closed from its start, yet it stays in m_current, so its
    // notices are not taken for those of an unknown entry.
    if (!life.judged) life.judgedUntil = elapsed;
    // The size before the push is the new life's index. An index stays good when the vector grows,
    // where a pointer would not.
    m_current[name] = m_lives.size();
    m_lives.push_back(life);
    if (booted) _Evaluate(m_lives.back(), now, elapsed);
}

std::vector<std::string> NoticeJudge::Followed() const {
    std::vector<std::string> names;
    for (const auto& [name, index] : m_current) names.push_back(name);
    return names;
}

// The entry must have a current life, as at() throws otherwise. Taking the smaller time keeps an
// earlier end of judging from being moved later.
void NoticeJudge::Unfollow(const std::string& name, LocalMs elapsed) {
    Life& life = m_lives[m_current.at(name)];
    life.judgedUntil = std::min(life.judgedUntil, elapsed);
}

void NoticeJudge::EndLife(const std::string& name, LocalMs elapsed) {
    const auto it = m_current.find(name);
    if (it == m_current.end()) return;
    Life& life = m_lives[it->second];
    life.judgedUntil = std::min(life.judgedUntil, elapsed);
    m_current.erase(it);
}

void NoticeJudge::EndJudging(LocalMs elapsed) {
    for (auto& [name, index] : m_current) m_lives[index].judgedUntil = std::min(m_lives[index].judgedUntil, elapsed);
}

// Ended lives are evaluated too. What they gain after their judgedUntil does no harm, since Finish
// leaves it out.
void NoticeJudge::EvaluateEveryLife(LocalMs now, LocalMs elapsed) {
    for (Life& life : m_lives) _Evaluate(life, now, elapsed);
}

void NoticeJudge::EvaluateCurrent(LocalMs now, LocalMs elapsed) {
    for (auto& [name, index] : m_current) _Evaluate(m_lives[index], now, elapsed);
}

// The service looks at a memorial day at `now`: the first time, every
// notice already gone is passed over; then every notice due is given.
void NoticeJudge::_Evaluate(Life& life, LocalMs now, LocalMs elapsed) {
    // With notify 0 the entry gives no notices. Its life is never marked seen, so JudgeMarks
    // passes it by.
    if (!life.rule || life.rule->notify == 0) return;
    const LocalMs minute = FloorToMinute(now);
    // The mark counts only at the first evaluation. If the first notice was at 09:00 and it is now
    // 10:00, a Fresh entry passes that occurrence over, while an Armed one gets a late notice at
    // 10:00.
    if (!life.seen) {
        life.seen = true;
        life.next = FirstToNotify(*life.rule, life.mark, minute, &life.handled);
    }
    // A late notice is expected at the time of the evaluation, not at the time it was due.
    for (int given = NoticesGivenAt(*life.rule, &life.next, minute, &life.handled); given > 0; --given)
        life.expected.push_back({now, elapsed});
}

void NoticeJudge::Passed(LocalMs t0, LocalMs t1, LocalMs elapsed) {
    for (Life& life : m_lives) {
        if (!life.rule || life.rule->notify == 0) continue;
        // The span leaves out t0 and takes in t1, so a notice on the border of two calls is
        // counted once. One already due at t0 is left to an evaluation.
        while (life.next && NoticeOf(*life.rule, *life.next) > t0 && NoticeOf(*life.rule, *life.next) <= t1) {
            const LocalMs notice = NoticeOf(*life.rule, *life.next);
            // Elapsed time runs along with local time here: a notice two minutes after t0 is put
            // at `elapsed` plus two minutes.
            life.expected.push_back({notice, elapsed + (notice - t0)});
            life.handled = life.next;
            life.next = NextOccurrence(*life.rule, *life.next);
        }
    }
}

void NoticeJudge::Noticed(const std::string& id, LocalMs local, LocalMs elapsed, bool booted, bool complainIfUnknown,
                          long step, std::vector<Violation>* violations) {
    const auto it = m_current.find(id);
    if (it == m_current.end()) {
        if (complainIfUnknown)
            violations->push_back(
                {"mday", "memorial day " + id + " was noticed at " + FormatStamp(local) + " but there is no such entry", step});
        for (Life& life : m_lives)
            if (life.key == id) life.judgedUntil = std::min(life.judgedUntil, elapsed);
        return;
    }
    Life& life = m_lives[it->second];
    // A service started with no boot (a `start` of a shrunk script) runs
    // evaluations the oracle does not follow: the entry is judged up to here.
    if (!booted) {
        life.judgedUntil = std::min(life.judgedUntil, elapsed);
        return;
    }
    life.observed.push_back({local, elapsed});
}

// The year sits in the high bits, then month and day, so comparing the numbers compares the dates.
// Writing the same value again is no step back. A rightful step back needs MarksForgotten or
// MarkForgotten first.
void NoticeJudge::MarkWritten(const std::string& path, uint32_t value, LocalMs local, long step,
                              std::vector<Violation>* violations) {
    const auto last = m_lastNotified.find(path);
    if (last != m_lastNotified.end() && value < last->second)
        violations->push_back({"last-notified", "\"LastNotified\" of " + path + " went back from " +
                                                    std::to_string(last->second) + " to " + std::to_string(value) +
                                                    " at " + FormatStamp(local),
                               step});
    m_lastNotified[path] = value;
}

void NoticeJudge::Finish(LocalMs elapsed, long step, Verdict* verdict) const {
    for (const Life& life : m_lives) {
        if (!life.judged || !life.rule) continue;
        const LocalMs until = life.judgedUntil == Life::kNever ? elapsed : life.judgedUntil;
        std::vector<LocalMs> expected, observed;
        // Notices expected in the last two minutes are not demanded. With judging ending at minute
        // 60, one at minute 57 must have come, while one at minute 58 may be missing.
        for (const NoticeMoment& notice : life.expected)
            if (notice.elapsed < until - 2 * kMinute) expected.push_back(notice.local);
        bool same = true;
        for (const NoticeMoment& notice : life.observed) {
            if (notice.elapsed >= until) continue;
            // A notice beyond those the rules give may only be one near the end.
            if (observed.size() >= expected.size()) same = same && notice.elapsed >= until - 2 * kMinute;
            observed.push_back(notice.local);
        }
        verdict->judgedNotices += static_cast<long>(expected.size());
        same = same && observed.size() >= expected.size();
        // Notices are paired in order. One expected at 09:00:30 may come from 09:00:00 up to, but
        // not at, 09:01:30.
        for (size_t i = 0; same && i < expected.size(); ++i)
            same = observed[i] >= FloorToMinute(expected[i]) && observed[i] < expected[i] + kMinute;
        if (same) continue;
        std::string text = "memorial day " + life.key + " (seen from " + FormatStamp(life.from) + ") was noticed at";
        text += observed.empty() ? " no time" : NoticeTimes(observed);
        text += "; the rules say";
        text += expected.empty() ? " never" : NoticeTimes(expected);
        verdict->violations.push_back({"mday", text, step});
    }
}

// The earliest notice to come, when the oracle follows every entry there is.
std::optional<std::optional<LocalMs>> NoticeJudge::NextNotice(const std::vector<std::string>& entries) const {
    std::optional<LocalMs> next;
    for (const std::string& name : entries) {
        const auto it = m_current.find(name);
        // One entry that is not followed leaves the whole answer unknown, since its notice might
        // be the earliest.
        if (it == m_current.end()) return std::nullopt;
        const Life& life = m_lives[it->second];
        if (!life.judged || life.judgedUntil != Life::kNever || !life.rule) return std::nullopt;
        if (life.rule->notify == 0 || !life.next) continue;
        const LocalMs notice = NoticeOf(*life.rule, *life.next);
        if (!next || notice < *next) next = notice;
    }
    return next;
}

// The "LastNotified" the service wrote last names the latest occurrence
// notified or passed over, or arms an entry first seen before its notice.
void NoticeJudge::JudgeMarks(long step, std::vector<Violation>* violations) const {
    for (const auto& [name, index] : m_current) {
        const Life& life = m_lives[index];
        // An entry no longer judged or never evaluated has no known place to compare with.
        if (!life.judged || life.judgedUntil != Life::kNever || !life.rule || !life.seen) continue;
        const auto written = m_lastNotified.find(std::string(kMDayRoot) + name);
        if (written == m_lastNotified.end()) continue;
        std::optional<uint32_t> want;
        if (life.handled) {
            // For 15 June 2024 this is 2024 * 65536 + 6 * 256 + 15 = 132646415.
            want = PackedMark(*life.handled);
        } else if (life.mark.kind == NotifiedMark::Fresh) {
            // Nothing handled yet: 1 has no year but a day, which ReadNotifiedMark reads as Armed.
            // A life begun with any other mark leaves `want` empty and is not judged.
            want = 1;
        }
        if (want && written->second != *want)
            violations->push_back({"last-notified", "\"LastNotified\" of memorial day " + name + " is " +
                                                        std::to_string(written->second) + " at the end; the rules say " +
                                                        std::to_string(*want),
                                   step});
    }
}

}  // namespace qvsimcheck
