#include "AlertJudges.h"

namespace qvsimcheck {

void AlertJudges::BeginStep(const std::vector<std::string>& words, bool judged) {
    const PhoneState before = m_phone;
    m_phone.Apply(words);
    m_hook.BeginStep(words, before, m_phone, judged);
    m_otherApps.BeginStep(m_phone, judged);
}

void AlertJudges::Observe(const std::string& what) {
    m_hook.Observe(what);
    m_otherApps.Observe(what);
}

void AlertJudges::Unsure() {
    m_hook.Unsure();
    m_otherApps.Unsure();
}

void AlertJudges::InstanceEnded() {
    m_hook.InstanceEnded();
    m_otherApps.InstanceEnded();
}

void AlertJudges::EndStep(long step, std::vector<Violation>* violations) {
    m_hook.EndStep(step, violations);
    m_otherApps.EndStep(step, violations);
}

void AlertJudges::Finish(std::vector<Violation>* violations) { (void)violations; }

std::map<std::string, long> AlertJudges::Judged() const {
    return {{"keys, taps and power events", m_hook.judgedInputs()},
            {"hook starts and stops", m_hook.judgedHookChanges()},
            {"sounds held to what they tell other applications", m_otherApps.judgedSounds()}};
}

}  // namespace qvsimcheck
