/*
 * Counts armed calls down, first the passes and then the failures, dropping an entry once it is
 * used up.
 */
#include "faults/Faults.h"

namespace handset {

void Faults::Arm(const std::string& callName, unsigned count, std::optional<uint32_t> error, unsigned after) {
    if (callName == kAllocationName) {
        ArmAllocations(count, after);
        return;
    }
    if (count == 0)
        m_armed.erase(callName);
    else
        m_armed[callName] = ArmedCall{count, error, after};
}

bool Faults::ShouldFail(const char* callName) {
    if (m_armed.empty()) return false;
    auto it = m_armed.find(callName);
    if (it == m_armed.end()) return false;
    // Armed with count 2 and after 1, a call passes once, fails twice, then passes again.
    if (it->second.passesLeft > 0) {
        --it->second.passesLeft;
        return false;
    }
    // Saved before the erase below destroys the entry, because ErrorOr reads it afterwards.
    m_firedError = it->second.error;
    if (--it->second.count == 0) m_armed.erase(it);
    return true;
}

}  // namespace handset
