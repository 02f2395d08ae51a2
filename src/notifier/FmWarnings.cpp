// The FM-radio warning's bubble is shown with an icon and a soft-key menu of
// its own. The warning goes into no alert table, so the notifier keeps them
// here, by warning id, until the warning's OK (or its refusal by the shell)
// says no bubble shows them any more, and destroys them then.
#include <new>

#include "notifier/AlarmNotifier.h"

namespace {

void Destroy(const FmWarningResources& resources) {
    if (resources.hIcon != nullptr) DestroyIcon(resources.hIcon);
    if (resources.hMenu != nullptr) DestroyMenu(resources.hMenu);
}

}  // namespace

void CAlarmNotifier::_KeepFmWarning(DWORD dwWarningId, HICON hIcon, HMENU hMenu) {
    try {
        m_mapFmWarnings[dwWarningId] = FmWarningResources{hIcon, hMenu};
    } catch (const std::bad_alloc&) {
        // Nowhere to note them: they stay with the program, as a bubble may show them.
    }
}

void CAlarmNotifier::_ReleaseFmWarning(DWORD dwWarningId) {
    const auto it = m_mapFmWarnings.find(dwWarningId);
    if (it == m_mapFmWarnings.end()) return;
    Destroy(it->second);
    m_mapFmWarnings.erase(it);
}

void CAlarmNotifier::_ReleaseFmWarnings() {
    for (const auto& [dwWarningId, resources] : m_mapFmWarnings) Destroy(resources);
    m_mapFmWarnings.clear();
}
