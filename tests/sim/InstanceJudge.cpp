#include "InstanceJudge.h"

#include <string>

namespace qvsimcheck {

namespace {
// How long a process or a close may take to settle before it is judged.
constexpr LocalMs kSettle = 5 * kSecond;
}  // namespace

void InstanceJudge::AfterStep(const InstanceMoment& moment, std::vector<Violation>* violations) const {
    if (!moment.countJudged) return;
    int settled = 0;
    for (const auto& [pid, since] : *moment.running)
        if (moment.now - since > kSettle) ++settled;
    if (settled > 1)
        violations->push_back({"instances", std::to_string(settled) + " instances run at " + FormatStamp(moment.now), moment.step});
    if (moment.upJudged && moment.now - moment.lastClose > kSettle && moment.everRan && !moment.instanceRunning)
        violations->push_back({"service-down", "the service is not running at " + FormatStamp(moment.now), moment.step});
}

}  // namespace qvsimcheck
