// The registry's contents, kept once for its two faces: the keys and values
// under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, the key handles the
// processes hold open, the change watches, and the steps by which either face
// changes the tree (so that every change is counted, reported and seen by the
// watches the same way). The handset owns one store and hands out only its
// faces: ProcessRegistry, the seam's registry calls as a process makes them,
// and ControllerRegistry, the rooted-path reads and writes of qvsim, the
// state keeper, the tests and the other applications. Tests build a store
// over a fake RegistryHost. Nothing else uses this class.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/Registry.h"
#include "registry/RegistryHost.h"
#include "registry/RegistryTree.h"
#include "registry/RegistryWatch.h"

namespace handset {

class RegistryStore {
public:
    explicit RegistryStore(RegistryHost& host);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    RegistryHost& host() { return m_host; }

    // The key of HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE; null for any other handle.
    std::shared_ptr<RegistryKey> Root(HKEY hKey) const;

    // ---- changes --------------------------------------------------------------
    // A write or delete by a simulated process (pid not 0) is reported as an
    // event line; the controller's own (pid 0) are not. Watches fire for
    // every change, whoever made it.
    LONG WriteValue(DWORD pid, RegistryKey& key, std::u16string_view name, DWORD type, const BYTE* data,
                    size_t size);
    LONG RemoveValue(DWORD pid, RegistryKey& key, std::u16string_view name);
    // With everything below it; a root stays (ERROR_ACCESS_DENIED).
    LONG RemoveKey(DWORD pid, RegistryKey& key);
    // Creates what is missing of the path below base; no value changes, so
    // no watch fires. Null when a name cannot be a key's.
    std::shared_ptr<RegistryKey> CreatePath(RegistryKey& base, const std::vector<std::u16string>& names,
                                            bool* created);
    // Grows with every change of a key or value.
    uint64_t ChangeCount() const { return m_changes; }

    // ---- key handles ----------------------------------------------------------
    // False once every key handle number has been handed out.
    bool HandlesLeft() const;
    // A new handle of process pid to the key (ERROR_NOT_ENOUGH_MEMORY when none is left).
    LONG OpenHandle(DWORD pid, std::shared_ptr<RegistryKey> key, HKEY* phkResult);
    // The key of a root, or of a handle process pid holds open
    // (ERROR_INVALID_HANDLE otherwise; ERROR_KEY_DELETED when its key is gone).
    LONG ResolveHandle(DWORD pid, HKEY hKey, RegistryKey** key) const;
    // Closing a root does nothing; a handle that is not pid's: ERROR_INVALID_HANDLE.
    LONG CloseHandle(DWORD pid, HKEY hKey);
    // How many key handles each process holds open, by process id.
    std::map<DWORD, size_t> OpenKeyCounts() const;

    // ---- watches --------------------------------------------------------------
    // The watched value as it stands now.
    WatchedValue Observe(const RegistryWatch& watch) const;
    // Null once every watch handle number has been handed out.
    HREGNOTIFY NewNotifyHandle();
    void AddWatch(RegistryWatch watch) { m_watches.push_back(std::move(watch)); }
    // Removes the watches that match, telling their pending callback threads.
    template <typename Match>
    size_t RemoveWatches(Match match);

    // Closes the process's key handles and ends its window and callback
    // watches; program watches stay, they belong to no process.
    void OnProcessEnd(DWORD pid);

private:
    // A process's handle to a key.
    struct OpenKey {
        DWORD pid;
        std::shared_ptr<RegistryKey> key;
    };
    struct Delivery;

    // Looks again at every watch on a value in that key or below it.
    void _CheckWatches(HKEY root, const std::vector<std::u16string>& keyNames);
    void _Deliver(const Delivery& delivery);

    RegistryHost& m_host;
    std::shared_ptr<RegistryKey> m_currentUser;
    std::shared_ptr<RegistryKey> m_localMachine;
    std::map<ULONG_PTR, OpenKey> m_openKeys;
    ULONG_PTR m_nextKeyHandle;
    std::vector<RegistryWatch> m_watches;   // in the order they were placed
    ULONG_PTR m_nextNotifyHandle;
    uint64_t m_changes = 0;
};

template <typename Match>
size_t RegistryStore::RemoveWatches(Match match) {
    return std::erase_if(m_watches, [&](const RegistryWatch& w) {
        if (!match(w)) return false;
        *w.open = false;
        return true;
    });
}

}  // namespace handset
