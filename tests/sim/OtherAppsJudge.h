// The judge of what an alert tells the phone's other applications, in the
// randomized simulation: for every sound the sound manager accepts,
// - "AlarmState" of the camera is written 1 when it starts and 0 when it
//   stops, and never otherwise (a muted or refused `Play` writes nothing);
// - a media player that plays, its window there, is sent its pause as the
//   sound starts and its resume as it stops (if its window is still there),
//   and nothing else;
// - the FM radio application, when its "RadioOn" is set, is sent its
//   suspend as the sound starts and its restore as it stops (each when its
//   window is there), and the service traces the "RadioOn" it read.
// What it expects and what it sees are squared at the end of each step where
// no `Play` waits for the radio application; around a failed call, or an
// instance that ended while its sound played, it waits for a quiet step
// before it judges again. AlertJudges feeds it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Oracle.h"
#include "PhoneState.h"
#include "SoundTrace.h"

namespace qvsimcheck {

class OtherAppsJudge {
public:
    // `phone` is the phone once the step's command has run; it must outlive the step.
    void BeginStep(const PhoneState& phone, bool judged);
    void Observe(const std::string& what);
    void Unsure();
    void InstanceEnded();
    void EndStep(long step, std::vector<Violation>* violations);

    long judgedSounds() const { return m_judgedSounds; }

private:
    void _Take(const std::string& what);

    SoundTrace m_sound;
    const PhoneState* m_phone = nullptr;
    PhoneState m_atPlay;  // the phone when the last `Play` began
    bool m_unsure = true;  // until the first quiet step
    bool m_stepUnsure = false;
    // What the rules demand less what was seen, by what: "AlarmState 1",
    // a post to an application, ...
    std::map<std::string, long> m_owed;
    // The sound that plays: the media player was paused for it, the radio
    // application was playing when it started.
    bool m_pausedPlayer = false;
    bool m_radioOnBefore = false;
    long m_judgedSounds = 0;
};

}  // namespace qvsimcheck
