// The windows that exist, as the controller lists them.
#include "windows/WindowManager.h"

namespace handset {

std::vector<const WindowEntry*> WindowManager::LiveWindows() const {
    std::vector<const WindowEntry*> windows;
    for (const auto& [handle, window] : m_windows)
        if (!window.destroying) windows.push_back(&window);
    return windows;
}

}  // namespace handset
