// The key handles processes hold open, counted for the leak check.
#include "registry/Registry.h"

namespace handset {

std::map<DWORD, size_t> Registry::OpenKeyCounts() const {
    std::map<DWORD, size_t> counts;
    for (const auto& [handle, open] : m_openKeys) ++counts[open.pid];
    return counts;
}

}  // namespace handset
