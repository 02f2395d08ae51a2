// The judges of what an alert does beside its bubble and its sound's length,
// fed as one by the oracle: the phone's state as the script tells it
// (PhoneState), the action hook and the stop on a key, a tap or a power event
// (HookJudge), what a sound tells the phone's other applications
// (OtherAppsJudge), what each alert asks to play and the mute rule
// (SoundChoiceJudge). The oracle hands it each step's command before the step's
// lines, every printed line, and the end of each step.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "HookJudge.h"
#include "Oracle.h"
#include "OtherAppsJudge.h"
#include "PhoneState.h"
#include "SoundChoiceJudge.h"

namespace qvsimcheck {

class AlertJudges {
public:
    // A step's command; `judged`: no platform call is made to fail and one
    // instance of the service is sure to run.
    void BeginStep(const std::vector<std::string>& words, bool judged);
    // One printed line: a debug-port line, or a handset event after its time.
    void Observe(const std::string& what);
    void Unsure();
    void InstanceEnded();
    void EndStep(long step, std::vector<Violation>* violations);
    void Finish(std::vector<Violation>* violations);

    // What was judged, by rule, for the verdict.
    std::map<std::string, long> Judged() const;

private:
    PhoneState m_phone;
    HookJudge m_hook;
    OtherAppsJudge m_otherApps;
    SoundChoiceJudge m_choice;
};

}  // namespace qvsimcheck
