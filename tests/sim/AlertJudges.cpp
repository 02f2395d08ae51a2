/*
 * Brings one phone state up to date with each command and passes every call on to three judges in
 * a fixed order. BeginStep is the one method that applies words to that state; EndStep lets the
 * three add to one list of violations, hook first.
 */
#include "AlertJudges.h"

namespace qvsimcheck {

void AlertJudges::BeginStep(const std::vector<std::string>& words, bool judged) {
    // The copy has to be taken before Apply changes m_phone: the hook judge gets the state on both
    // sides of the command, the other two the state after it.
    const PhoneState before = m_phone;
    m_phone.Apply(words);
    m_hook.BeginStep(words, before, m_phone, judged);
    m_otherApps.BeginStep(m_phone, judged);
    m_choice.BeginStep(words, m_phone, judged);
}

void AlertJudges::Observe(const std::string& what) {
    m_hook.Observe(what);
    m_otherApps.Observe(what);
    m_choice.Observe(what);
}

void AlertJudges::Unsure() {
    m_hook.Unsure();
    m_otherApps.Unsure();
    m_choice.Unsure();
}

void AlertJudges::InstanceEnded() {
    m_hook.InstanceEnded();
    m_otherApps.InstanceEnded();
    m_choice.InstanceEnded();
}

void AlertJudges::EndStep(long step, std::vector<Violation>* violations) {
    m_hook.EndStep(step, violations);
    m_otherApps.EndStep(step, violations);
    m_choice.EndStep(step, violations);
}

void AlertJudges::Finish(std::vector<Violation>* violations) { (void)violations; }

std::map<std::string, long> AlertJudges::Judged() const {
    return {{"keys, taps and power events", m_hook.judgedInputs()},
            {"hook starts and stops", m_hook.judgedHookChanges()},
            {"sounds held to what they tell other applications", m_otherApps.judgedSounds()},
            {"alerts' titles and plays held to their profile", m_choice.judgedChoices()},
            {"plays held to the mute rule", m_choice.judgedMutes()}};
}

}  // namespace qvsimcheck
