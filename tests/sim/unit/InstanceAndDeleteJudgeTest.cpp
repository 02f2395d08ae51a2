// The instance judge and the one-time delete judge alone, on moments and
// events written by hand: what each rule allows, and each breach caught.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "InstanceJudge.h"
#include "OneTimeDeleteJudge.h"

namespace qvsimcheck {
namespace {

// Keeps order and repeats, so comparing with a list also fails on one violation too many, and an
// empty list stands for a clean result.
std::vector<std::string> Invariants(const std::vector<Violation>& violations) {
    std::vector<std::string> names;
    for (const Violation& v : violations) names.push_back(v.invariant);
    return names;
}

TEST(InstanceJudge, OneSettledInstanceRunsAndTheServiceIsUpOnceItRan) {
    const LocalMs now = MakeLocal(2026, 1, 5, 7, 0);
    const std::map<long, LocalMs> one = {{100, now - kMinute}};
    // The second instance is 6 seconds old here and counts as settled; in oneStarting it is 5
    // seconds old and still counts as starting. Together the two maps pin the limit between those
    // ages.
    const std::map<long, LocalMs> twoSettled = {{100, now - kMinute}, {101, now - 6 * kSecond}};
    const std::map<long, LocalMs> oneStarting = {{100, now - kMinute}, {101, now - 5 * kSecond}};
    const std::map<long, LocalMs> none;
    // countJudged and upJudged let a row keep a rule from being judged: two settled instances
    // break nothing with both false, and none running breaks nothing with upJudged false.
    // Otherwise a missing instance is a breach only if one ever ran and the last close is far
    // enough back: 5 seconds after it is allowed, an hour is not.
    struct Case {
        const char* what;
        const std::map<long, LocalMs>* running;
        bool countJudged, upJudged, everRan, instanceRunning;
        LocalMs lastClose;
        std::vector<std::string> broken;
    } cases[] = {
        {"one instance", &one, true, true, true, true, now - kHour, {}},
        {"a second one settled", &twoSettled, true, true, true, true, now - kHour, {"instances"}},
        {"a second one still starting", &oneStarting, true, true, true, true, now - kHour, {}},
        {"two while a fault keeps it from judging", &twoSettled, false, false, true, true, now - kHour, {}},
        {"none after the instance ran", &none, true, true, true, false, now - kHour, {"service-down"}},
        {"none just after a close", &none, true, true, true, false, now - 5 * kSecond, {}},
        {"none before any instance", &none, true, true, false, false, now - kHour, {}},
        {"none once the instance met a fault", &none, true, false, true, false, now - kHour, {}},
    };
    for (const Case& c : cases) {
        InstanceMoment moment;
        moment.now = now;
        moment.running = c.running;
        moment.countJudged = c.countJudged;
        moment.upJudged = c.upJudged;
        moment.everRan = c.everRan;
        moment.instanceRunning = c.instanceRunning;
        moment.lastClose = c.lastClose;
        std::vector<Violation> violations;
        // A new judge for each row, so no row depends on what another left behind.
        InstanceJudge().AfterStep(moment, &violations);
        EXPECT_EQ(Invariants(violations), c.broken) << c.what;
    }
}

TEST(OneTimeDeleteJudge, ADismissalDemandsItsDeleteInTimeAndNoDeleteComesWithoutOne) {
    const LocalMs t = 10 * kMinute;  // elapsed; the local times are for the messages
    const LocalMs local = MakeLocal(2026, 1, 5, 7, 10);
    std::vector<Violation> violations;

    OneTimeDeleteJudge answered;
    answered.Dismissed("3", true, true, t);
    answered.Deleted("3", local + 2 * kSecond, t + 2 * kSecond, true, 1, &violations);
    answered.AfterStep(t + kMinute, local + kMinute, 1, &violations);
    EXPECT_TRUE(violations.empty()) << violations.front().message;

    OneTimeDeleteJudge kept;
    kept.Dismissed("3", true, true, t);
    kept.AfterStep(t + 5 * kSecond, local + 5 * kSecond, 1, &violations);
    EXPECT_TRUE(violations.empty()) << "the notifier's five seconds are not over";
    // Both sides of the limit: at 5 seconds the delete may still come, at 6 it is overdue and
    // reported once. The list is cleared afterwards because all four judges write into it.
    kept.AfterStep(t + 6 * kSecond, local + 6 * kSecond, 2, &violations);
    EXPECT_EQ(Invariants(violations), std::vector<std::string>{"one-time-delete"});
    violations.clear();

    OneTimeDeleteJudge unasked;
    // No dismissal of 4 came first, so Deleted itself reports the breach, with no AfterStep
    // needed.
    unasked.Deleted("4", local, t, true, 1, &violations);
    EXPECT_EQ(Invariants(violations), std::vector<std::string>{"one-time-delete"});
    violations.clear();

    // A dismissal the oracle could not follow may take a delete with it; a
    // weekly alarm's dismissal demands none.
    OneTimeDeleteJudge unfollowed;
    unfollowed.Dismissed("5", false, false, t);
    unfollowed.Deleted("5", local + kSecond, t + kSecond, true, 1, &violations);
    unfollowed.Dismissed("6", true, false, t + kMinute);
    unfollowed.AfterStep(t + kHour, local + kHour, 2, &violations);
    // The false flag keeps this delete from being reported, though 7 was never dismissed; the call
    // for 4 above, with true, is a breach.
    unfollowed.Deleted("7", local + kHour, t + kHour, false, 3, &violations);
    EXPECT_TRUE(violations.empty()) << violations.front().message;
}

}  // namespace
}  // namespace qvsimcheck
