// LoadedResourceTable: the menus or icons the processes hold loaded, by
// handle, with the handles of each process beside them, so that a process's
// end frees its own without looking at anyone else's: a phone with many
// alerts left on screen holds one menu and one icon for each, and every fire
// starts and ends a process. Used by the WindowManager. TEntry has a DWORD
// processId.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "app/platform/Platform.h"

namespace handset {

template <class TEntry>
class LoadedResourceTable {
public:
    void Add(uintptr_t handle, TEntry entry) {
        m_handlesOfProcess[entry.processId].insert(handle);
        m_entries[handle] = std::move(entry);
    }

    TEntry* Find(uintptr_t handle) {
        auto it = m_entries.find(handle);
        return it == m_entries.end() ? nullptr : &it->second;
    }

    // False when no such handle is loaded.
    bool Erase(uintptr_t handle) {
        auto it = m_entries.find(handle);
        if (it == m_entries.end()) return false;
        auto handles = m_handlesOfProcess.find(it->second.processId);
        if (handles != m_handlesOfProcess.end()) {
            handles->second.erase(handle);
            if (handles->second.empty()) m_handlesOfProcess.erase(handles);
        }
        m_entries.erase(it);
        return true;
    }

    void EraseProcess(DWORD processId) {
        auto handles = m_handlesOfProcess.find(processId);
        if (handles == m_handlesOfProcess.end()) return;
        for (uintptr_t handle : handles->second) m_entries.erase(handle);
        m_handlesOfProcess.erase(handles);
    }

    // How many each process holds.
    std::map<DWORD, size_t> Counts() const {
        std::map<DWORD, size_t> counts;
        for (const auto& [processId, handles] : m_handlesOfProcess) counts[processId] = handles.size();
        return counts;
    }

private:
    std::map<uintptr_t, TEntry> m_entries;
    std::map<DWORD, std::set<uintptr_t>> m_handlesOfProcess;
};

}  // namespace handset
