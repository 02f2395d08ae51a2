// The registry as the controller reaches it: reads and writes by rooted path
// ("HKCU\...", "HKLM\..."), a key shown or listed whole, and the registry
// told when a process has ended. Its users are qvsim (reg commands, export
// and import, resources), the state keeper, the other applications and the
// phone's settings as the controller plays them, and the tests. Its writes
// and deletes fire the watches but print no event line. The simulated
// processes' face of the same store is ProcessRegistry.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/Registry.h"
#include "registry/RegistryStore.h"

namespace handset {

class ControllerRegistry {
public:
    explicit ControllerRegistry(RegistryStore& store) : m_store(store) {}
    ControllerRegistry(const ControllerRegistry&) = delete;
    ControllerRegistry& operator=(const ControllerRegistry&) = delete;

    // "HKCU\...", "HKLM\...", "HKEY_CURRENT_USER\..." or "HKEY_LOCAL_MACHINE\..."
    // (root names in any letter case; the root alone names the root key).
    static bool ParseRootedPath(const std::u16string& text, HKEY* root, std::u16string* subKey);

    LONG SetValue(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD type,
                  const std::vector<BYTE>& data);          // creates the key path; fires watches
    LONG DeleteValue(HKEY root, const std::u16string& subKey, const std::u16string& name);
    LONG DeleteKey(HKEY root, const std::u16string& subKey);   // with its subkeys
    // "  NAME = TYPE DATA" for each value, then "  NAME\" for each subkey; false when there is no such key.
    bool ShowKey(HKEY root, const std::u16string& subKey, std::vector<std::string>* lines) const;
    bool GetValue(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD* type,
                  std::vector<BYTE>* data) const;
    // The same for the two common types: a REG_DWORD, and a REG_SZ with its NUL.
    LONG SetDword(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD value);
    LONG SetString(HKEY root, const std::u16string& subKey, const std::u16string& name, std::u16string_view text);
    // False unless the value exists as a REG_DWORD of 4 bytes.
    bool GetDword(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD* value) const;
    // The key's values (exact bytes, in enumeration order) and the names of its
    // subkeys (in enumeration order); false when there is no such key. Either
    // output may be null. For whole-tree readers: export, saving the state.
    bool ListKey(HKEY root, const std::u16string& subKey, std::vector<RegistryValue>* values,
                 std::vector<std::u16string>* subkeys) const;
    // Creates what is missing of the key path; no value changes, so no watch fires.
    LONG CreateKey(HKEY root, const std::u16string& subKey);

    // Closes the process's key handles and ends its window and callback
    // watches; program watches stay, they belong to no process.
    void OnProcessEnd(DWORD pid) { m_store.OnProcessEnd(pid); }
    // How many key handles each process holds open, by process id; for
    // qvsim's `resources`, the leak check.
    std::map<DWORD, size_t> OpenKeyCounts() const { return m_store.OpenKeyCounts(); }
    // Grows with every change of a key or value, so a keeper of the state
    // sees a change without comparing the whole tree.
    uint64_t ChangeCount() const { return m_store.ChangeCount(); }

private:
    // The key at subKey below the root: ERROR_INVALID_HANDLE for a handle
    // that is no root, the error of a path no key can have, or
    // ERROR_FILE_NOT_FOUND when there is no such key.
    LONG _FindKey(HKEY root, const std::u16string& subKey, std::shared_ptr<RegistryKey>* key) const;

    RegistryStore& m_store;
};

}  // namespace handset
