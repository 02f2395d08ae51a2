// The menus and icons processes hold loaded, counted for the leak check.
#include "windows/WindowManager.h"

namespace handset {

std::map<DWORD, size_t> WindowManager::MenuCounts() const {
    std::map<DWORD, size_t> counts;
    for (const auto& [handle, menu] : m_menus) ++counts[menu.processId];
    return counts;
}

std::map<DWORD, size_t> WindowManager::IconCounts() const {
    std::map<DWORD, size_t> counts;
    for (const auto& [handle, icon] : m_icons) ++counts[icon.processId];
    return counts;
}

}  // namespace handset
