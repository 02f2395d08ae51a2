// The one-time delete judge of the randomized simulation: a one-time alarm is
// deleted exactly when its alert is dismissed (unless its values changed
// since it rang), within the few seconds the notifier may take to act on the
// soft key, and no alarm is deleted without such a dismissal. The replay
// (Oracle.cpp) tells it each Dismiss on an alert, each delete the service
// printed, and when each step has ended.
#pragma once

#include <string>
#include <vector>

#include "CivilTime.h"
#include "Oracle.h"

namespace qvsimcheck {

class OneTimeDeleteJudge {
public:
    // The alert of `alarm` was dismissed at `elapsed`. `judged`: the oracle
    // follows the alert and the alarm's values; `demandsDelete`: the alarm is
    // one-time and its values are those it rang with.
    void Dismissed(const std::string& alarm, bool judged, bool demandsDelete, LocalMs elapsed);
    // The service deleted the alarm at local time `local`; `judged`: the
    // oracle may judge deletes now.
    void Deleted(const std::string& alarm, LocalMs local, LocalMs elapsed, bool judged, long step,
                 std::vector<Violation>* violations);
    // A step ended at `elapsed` (local time `now`): a delete that was due is late.
    void AfterStep(LocalMs elapsed, LocalMs now, long step, std::vector<Violation>* violations);

private:
    std::string m_expected;  // the alarm whose delete is due, if any
    LocalMs m_expectedUntil = 0;
    LocalMs m_unjudgedUntil = -1;  // deletes up to here may answer a dismissal the oracle did not follow
};

}  // namespace qvsimcheck
