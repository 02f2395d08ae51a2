// The menus and icons processes hold loaded, counted for the leak check.
#include "windows/WindowManager.h"

namespace handset {

std::map<DWORD, size_t> WindowManager::MenuCounts() const { return m_menus.Counts(); }

std::map<DWORD, size_t> WindowManager::IconCounts() const { return m_icons.Counts(); }

}  // namespace handset
