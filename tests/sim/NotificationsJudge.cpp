/*
 * Reads the pending notifications from printed lines and checks the service's timers among them.
 * Read reports twins and snooze timers without an alert, and sorts out the alarm and memorial-day
 * timers. JudgeTimer then holds one of those lists against the time the oracle expects. Times stay
 * text throughout, so the printed form must match FormatStamp.
 */
#include "NotificationsJudge.h"

#include <cstdlib>
#include <map>

#include "NoticeJudge.h"
#include "ScriptText.h"

namespace qvsimcheck {

PendingTimers NotificationsJudge::Read(const std::vector<std::string>& lines, bool twinsJudged,
                                       const std::function<bool(uint32_t alert)>& isAlert, long step,
                                       std::vector<Violation>* violations) const {
    PendingTimers timers;
    std::map<std::string, int> seen;
    for (const std::string& line : lines) {
        if (line.rfind("  0x", 0) != 0) continue;
        const std::vector<std::string> words = SplitWords(line);
        if (words.size() < 5) continue;
        const std::string args = words.back();
        // The leading number is left out of the key, so it cannot hide a twin. Time notifications
        // are keyed by their arguments alone and are twins even when set for different times.
        const std::string what = words[1] == "time" ? "time " + args : line.substr(line.find(' ', 3) + 1);
        // Reported at the second one only, so a third adds no further violation.
        if (++seen[what] == 2 && twinsJudged)
            violations->push_back({"notifications", "two notifications pending for " + what, step});
        if (words[1] != "time" || args.rfind("AppArgTimer:", 0) != 0) continue;
        const uint32_t timer = static_cast<uint32_t>(std::strtoul(args.c_str() + 12, nullptr, 10));
        if (timer == kAlarmTimerId) timers.alarm.push_back(words[2] + " " + words[3]);
        if (timer == kMDayTimerId) timers.mday.push_back(words[2] + " " + words[3]);
        // The top four bits tell the kind of timer and the rest name the alert: 0x20000005 is a
        // snooze timer for alert 5.
        if ((timer >> 28) == 2 && twinsJudged && !isAlert(timer & 0x0FFFFFFF))
            violations->push_back(
                {"notifications", "a snooze timer " + Hex(timer) + " is pending for no alert of this instance", step});
    }
    return timers;
}

void NotificationsJudge::JudgeTimer(const std::string& timerWhat, const std::string& dueWhat, uint32_t timer,
                                    const std::optional<LocalMs>& next, const std::vector<std::string>& pending, long step,
                                    std::vector<Violation>* violations) const {
    const std::string want = next ? FormatStamp(*next) : "none";
    const std::string have = pending.empty() ? "none" : pending.front();
    // No timer pending and none due agree as "none". Several pending are not compared here, as
    // Read deals with twins.
    if (pending.size() <= 1 && want != have)
        violations->push_back({"notifications",
                               "the " + timerWhat + " timer pending at the end is for " + have + "; the next " + dueWhat +
                                   " is due " + want,
                               step, {TimerExpectation(next, timer)}});
}

}  // namespace qvsimcheck
