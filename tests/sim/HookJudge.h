// The action hook's judge of the randomized simulation: keeps the rules' own
// idea of when the hook must be installed and for which alert, and holds the
// service to it after every step:
// - the hook is started for an alert when its bubble shows and no sound is
//   playing or paused (a muted alert too), and again for the paused alert
//   when a call ends;
// - it is stopped when its alert's sound runs out, at Dismiss, Snooze or OK
//   of its alert, at a key or tap it reported, and at a power event while its
//   alert sounds;
// - a key or tap reaches the hook exactly while it is installed, and counts
//   (the notifier hears of it) unless the device is locked, the tap falls on
//   the title or soft-key band with no camera open, or the key is VK_FINAL;
// - a key or tap that counts stops the sound, except the End key during a
//   call; one that does not count leaves the sound as it was; a power event
//   into the idle or unattended state stops the sound.
// A step whose command comes while the notifier waits in a `Play` for the FM
// radio application is not judged: the notifier answers it after the step.
// AlertJudges feeds it each step's command with the phone's state, and every
// printed line. Around a failed platform call it stops judging until the
// service's trace shows the hook stopped again, or its instance ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Oracle.h"
#include "PhoneState.h"
#include "SoundTrace.h"

namespace qvsimcheck {

class HookJudge {
public:
    // A step begins; `before` is the phone before its command, `after` with
    // it; `judged`: no platform call is made to fail.
    void BeginStep(const std::vector<std::string>& words, const PhoneState& before, const PhoneState& after, bool judged);
    void Observe(const std::string& what);
    // The lines seen now may be shaped by a failed call.
    void Unsure();
    void InstanceEnded();
    void EndStep(long step, std::vector<Violation>* violations);

    long judgedInputs() const { return m_judgedInputs; }
    long judgedHookChanges() const { return m_judgedChanges; }

private:
    void _Take(const std::string& what);
    void _JudgeInput(long step, std::vector<Violation>* violations);
    void _Violate(const std::string& invariant, const std::string& message, long step,
                  std::vector<Violation>* violations);

    // Across steps.
    uint32_t m_traced = 0;      // the alert the hook serves, as the service traced it; 0: none
    uint32_t m_need = 0;        // the alert the rules say it serves
    SoundTrace m_sound;
    bool m_soundAlertDropped = false;  // the sounding alert's record may be gone (settings changed)
    bool m_unsure = false;      // waits for a stop of the hook it can trust
    long m_judgedInputs = 0;
    long m_judgedChanges = 0;

    // Within the step.
    std::vector<std::string> m_words;
    PhoneState m_before, m_after;
    bool m_judgedStep = false;
    bool m_unsureAtStart = false;
    uint32_t m_tracedAtStart = 0;
    long m_statusAtStart = 0;
    bool m_sawProc = false;
    bool m_sawUserAction = false;
    bool m_sawPowerOff = false;
    bool m_refusalSeen = false;  // an unknown id, or settings found changed
    uint32_t m_answered = 0;     // the bubble a `newest` command acted on
    uint32_t m_needBeforeAnswer = 0;
};

}  // namespace qvsimcheck
