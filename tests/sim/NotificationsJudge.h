// The judge of the notifications a life's final `notifications` lists: each
// is pending once, a snooze timer only for an alert of the running instance,
// and the alarm and memorial-day timers for the next alarm and notice due.
// The replay (Oracle.cpp) hands it the listing, says through the judging gate
// what may be judged, and works out when the next alarm is due from its model
// of the settings (the notice judge, NoticeJudge.h, says when the next notice is).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CivilTime.h"
#include "Oracle.h"

namespace qvsimcheck {

// The timer the service holds for the next alarm (its argument "AppArgTimer:ID").
inline constexpr uint32_t kAlarmTimerId = 0x10000000;

// The service's own timers in a listing, as "YYYY-MM-DD HH:MM:SS" stamps.
struct PendingTimers {
    std::vector<std::string> alarm;
    std::vector<std::string> mday;
};

class NotificationsJudge {
public:
    // Reads the listing's lines. With `twinsJudged`, a notification pending
    // twice, or a snooze timer for an alert `isAlert` does not know, is a fault.
    PendingTimers Read(const std::vector<std::string>& lines, bool twinsJudged,
                       const std::function<bool(uint32_t alert)>& isAlert, long step,
                       std::vector<Violation>* violations) const;
    // The service's timer `timer` pending in the listing (`pending`) is for
    // `next`, when the next `dueWhat` is due (none: nothing is); `timerWhat`
    // names the timer in the message ("alarm", "memorial-day").
    void JudgeTimer(const std::string& timerWhat, const std::string& dueWhat, uint32_t timer,
                    const std::optional<LocalMs>& next, const std::vector<std::string>& pending, long step,
                    std::vector<Violation>* violations) const;
};

}  // namespace qvsimcheck
