#include "Faults.h"

namespace handset {

void Faults::Arm(const std::string& callName, unsigned count) {
    if (count == 0)
        m_armed.erase(callName);
    else
        m_armed[callName] = count;
}

bool Faults::ShouldFail(const char* callName) {
    if (m_armed.empty()) return false;
    auto it = m_armed.find(callName);
    if (it == m_armed.end()) return false;
    if (--it->second == 0) m_armed.erase(it);
    return true;
}

}  // namespace handset
