// The judge of what each alert asks to play, in the randomized simulation:
// - an alarm's bubble title and its `Play` follow its "Sound Profile": 0 its
//   tone as a ring tone ("Ring"), 1 the FM radio on its channel with an
//   earphone in ("FM Radio"), without one the default tone as a system sound
//   ("Ring") and the earphone warning once, its re-shows then the same tone
//   without a warning; 2 vibration ("Vibrate"), 3 its tone as a system sound
//   ("System"), any other nothing (an empty title, type -1);
// - a memorial day's `Play`: 0 its tone as a ring tone, 1 vibration, 2 its
//   tone as a system sound, any other nothing;
// - the mute rule: a `Play` with no sound playing starts its sound unless the
//   phone is muted and the sound is not vibration, and then starts nothing.
// It keeps the Clock's values as the script writes them, and holds an alert
// to them when the service is sure to have read them (a write while no call
// fails reads them all again). AlertJudges feeds it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Oracle.h"
#include "PhoneState.h"
#include "SoundTrace.h"

namespace qvsimcheck {

class SoundChoiceJudge {
public:
    // `phone` is the phone once the step's command has run; it must outlive the step.
    void BeginStep(const std::vector<std::string>& words, const PhoneState& phone, bool judged);
    void Observe(const std::string& what);
    void Unsure();
    void InstanceEnded();
    void EndStep(long step, std::vector<Violation>* violations);

    long judgedChoices() const { return m_judgedChoices; }
    long judgedMutes() const { return m_judgedMutes; }

private:
    // What the Clock wrote for one alarm or memorial day.
    struct Values {
        bool odd = false;  // written in a way not followed (raw writes, values taken away)
        std::map<std::string, std::string> text;  // "Sound Profile", "RadioChannel", "RingTonePath"
    };
    // What one alert plays, as its record keeps it.
    struct Choice {
        bool alarm = true;
        std::optional<uint32_t> profile;  // nullopt: not written, the default 0
        std::string channel;              // decimal; empty: the default
        std::optional<std::string> tone;  // nullopt: the default tone
        bool fellBack = false;            // the radio gave way to the default tone for good
    };

    void _Take(const std::string& what, long step, std::vector<Violation>* violations);
    void _Written(const std::vector<std::string>& words);
    void _JudgePlay(const std::string& play, long step, std::vector<Violation>* violations);
    void _JudgeWarnings(long step, std::vector<Violation>* violations);
    void _JudgeAcceptance(long step, std::vector<Violation>* violations);

    const PhoneState* m_phone = nullptr;
    SoundTrace m_sound;
    bool m_stepUnsure = false;
    bool m_unsure = true;  // until the first step judged
    std::map<std::string, Values> m_alarms, m_mdays;
    bool m_alarmsRead = false, m_mdaysRead = false;  // the service read them all since the last doubt
    std::map<uint32_t, Choice> m_alerts;

    // A fire or re-show on its way to its `Play`.
    std::optional<Choice> m_firing;
    bool m_firingTitle = false;   // it is a fire, whose bubble title is judged
    uint32_t m_reshowing = 0;     // a re-show of this alert
    uint32_t m_playing = 0;       // the alert whose `Play` came last, when followed
    int m_warningsOwed = 0;       // earphone warnings owed less those shown
    bool m_warningsJudged = false;
    // A `Play` with no sound playing: whether it must start its sound.
    std::optional<bool> m_mustStart;
    bool m_started = false;

    std::vector<Violation> m_found;  // broken by the lines of this step
    long m_judgedChoices = 0;
    long m_judgedMutes = 0;
};

}  // namespace qvsimcheck
