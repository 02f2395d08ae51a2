#include "OneTimeDeleteJudge.h"

namespace qvsimcheck {

namespace {
// How long after a soft key the oracle waits for the notifier to act on it:
// it takes the key when it is free, after a sound it is starting, which can
// take the two seconds the FM radio is given.
constexpr LocalMs kDismissGrace = 5 * kSecond;
}  // namespace

void OneTimeDeleteJudge::Dismissed(const std::string& alarm, bool judged, bool demandsDelete, LocalMs elapsed) {
    if (!judged) {
        m_unjudgedUntil = elapsed + kDismissGrace;
        return;
    }
    if (!demandsDelete) return;
    m_expected = alarm;
    m_expectedUntil = elapsed + kDismissGrace;
}

void OneTimeDeleteJudge::Deleted(const std::string& alarm, LocalMs local, LocalMs elapsed, bool judged, long step,
                                 std::vector<Violation>* violations) {
    if (alarm == m_expected) {
        m_expected.clear();
    } else if (judged && elapsed > m_unjudgedUntil) {
        violations->push_back({"one-time-delete", "alarm " + alarm + " was deleted at " + FormatStamp(local) +
                                                      " without a dismissal of its one-time alert",
                               step});
    }
}

void OneTimeDeleteJudge::AfterStep(LocalMs elapsed, LocalMs now, long step, std::vector<Violation>* violations) {
    if (m_expected.empty() || elapsed <= m_expectedUntil) return;
    violations->push_back({"one-time-delete", "the one-time alarm " + m_expected + " was dismissed before " +
                                                  FormatStamp(now) + " but not deleted",
                           step});
    m_expected.clear();
}

}  // namespace qvsimcheck
