// The memorial-day notice judge of the randomized simulation: follows each
// entry through lives (from when the Clock wrote it, or a clock change made
// the service start it over, to when it was deleted or changed past
// following) and holds each judged life to the rules of MDayJudge.h: every
// notice due is given once, in its minute, and no other; "LastNotified" only
// moves forward between clock changes, and at the end names where the
// notices have got; it says when the next notice is due, for the timer
// pending at the end. The replay (Oracle.cpp) tells it of the entries written, the
// evaluations the service makes (boot, zone changes), the time that passes,
// the notices and "LastNotified" writes printed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CivilTime.h"
#include "ClockRules.h"
#include "MDayJudge.h"
#include "Oracle.h"

namespace qvsimcheck {

inline const char kMDayRoot[] = "HKCU\\Software\\Harnova\\Clock\\Memorial Day\\";
// The timer the service holds for the next memorial-day notice (its argument "AppArgTimer:ID").
inline constexpr uint32_t kMDayTimerId = 0x30000000;

class NoticeJudge {
public:
    // A new life of the entry `name` at local `now`: its rule (none when the
    // oracle cannot follow it) and what its "LastNotified" says; judged when
    // the gate allows it. Once booted, the service evaluates it at once.
    void StartLife(const std::string& name, const std::optional<MDayRule>& rule, const NotifiedMark& mark, bool judged,
                   LocalMs now, LocalMs elapsed, bool booted);
    bool HasLife(const std::string& name) const { return m_current.count(name) > 0; }
    std::vector<std::string> Followed() const;
    // The entry goes on, but is judged only up to `elapsed`.
    void Unfollow(const std::string& name, LocalMs elapsed);
    // The entry's life ends at `elapsed` (deleted, or to start again).
    void EndLife(const std::string& name, LocalMs elapsed);
    // Every entry followed now is judged only up to `elapsed`.
    void EndJudging(LocalMs elapsed);

    // The service evaluates its entries at local `now`: every life at its
    // boot, the current ones at a zone change.
    void EvaluateEveryLife(LocalMs now, LocalMs elapsed);
    void EvaluateCurrent(LocalMs now, LocalMs elapsed);
    // The phone's time ran from t0 to t1 (t0 at `elapsed`): the notices that fall due in it.
    void Passed(LocalMs t0, LocalMs t1, LocalMs elapsed);

    // The service gave the notice of entry `id` at local `local`.
    // `complainIfUnknown`: an entry the oracle does not know of is a fault.
    void Noticed(const std::string& id, LocalMs local, LocalMs elapsed, bool booted, bool complainIfUnknown, long step,
                 std::vector<Violation>* violations);
    // The service wrote "LastNotified" of the key at `path`.
    void MarkWritten(const std::string& path, uint32_t value, LocalMs local, long step, std::vector<Violation>* violations);
    // What the service wrote of "LastNotified" no longer binds it: all of
    // them (a clock change), or the entry's (the Clock wrote it).
    void MarksForgotten() { m_lastNotified.clear(); }
    void MarkForgotten(const std::string& name) { m_lastNotified.erase(std::string(kMDayRoot) + name); }

    // The run ended at `elapsed`: each judged life's notices against the rules.
    void Finish(LocalMs elapsed, long step, Verdict* verdict) const;
    // When the next notice is due (an empty inner value: none is), when the
    // oracle follows every entry there is (`entries`); nothing when it does not.
    std::optional<std::optional<LocalMs>> NextNotice(const std::vector<std::string>& entries) const;
    // At the end: each "LastNotified" the service wrote last names where the
    // entry's notices have got.
    void JudgeMarks(long step, std::vector<Violation>* violations) const;

private:
    // A notice at the phone's local time and at the script's elapsed time: a
    // zone change set back repeats local minutes, so only the elapsed time
    // tells whether a notice came before the judging ended.
    struct NoticeMoment {
        LocalMs local;
        LocalMs elapsed;
    };
    struct Life {
        static constexpr LocalMs kNever = INT64_MAX;
        std::string key;
        std::optional<MDayRule> rule;
        bool judged = false;
        LocalMs from = 0;
        LocalMs judgedUntil = kNever;  // elapsed
        bool seen = false;
        NotifiedMark mark;  // what "LastNotified" said when the life began
        std::optional<CivilDate> handled;  // the last occurrence notified or passed over
        std::optional<CivilDate> next;
        std::vector<NoticeMoment> expected;
        std::vector<NoticeMoment> observed;
    };
    void _Evaluate(Life& life, LocalMs now, LocalMs elapsed);

    std::vector<Life> m_lives;
    std::map<std::string, size_t> m_current;  // the life of each entry followed now
    std::map<std::string, uint32_t> m_lastNotified;  // by the key's path
};

}  // namespace qvsimcheck
