// The handset's registry: the keys and values under HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE, the processes' open key handles, and the state-value
// layer over them (typed reads and writes, change watches).
//
// Two kinds of caller:
//  - the seam's registry calls (RegistryApi.cpp) use the methods that mirror
//    them one for one, with the calling process's id passed explicitly; these
//    do every check of the arguments the phone does, so they can be tested
//    without the rest of the handset;
//  - the controller (qvsim or a test) reads and writes by rooted path, prints
//    a key, and tells the registry when a process has ended.
// Every successful write or delete by a simulated process (pid not 0) is
// reported as an event line; the controller's own changes are not. Watches
// fire for every change, whoever made it. The rest of the handset is reached
// only through the RegistryHost given to the constructor.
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

class Registry {
public:
    explicit Registry(RegistryHost& host);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    RegistryHost& host() { return m_host; }

    // ---- the calls of a process ---------------------------------------------
    // Same arguments and results as the Reg* calls of the seam. Names and
    // paths may be null where the call allows it (the key itself, the
    // default value); the key handles belong to process pid.
    LONG OpenKeyEx(DWORD pid, HKEY hKey, LPCWSTR subKey, HKEY* phkResult);
    // subKey must not be null ("" opens the key itself again).
    LONG CreateKeyEx(DWORD pid, HKEY hKey, LPCWSTR subKey, HKEY* phkResult, DWORD* disposition);
    LONG QueryValueEx(DWORD pid, HKEY hKey, LPCWSTR valueName, DWORD* type, BYTE* data, DWORD* cbData);
    LONG SetValueEx(DWORD pid, HKEY hKey, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD cbData);
    // Deletes the key with everything below it; "" deletes the key of hKey itself.
    LONG DeleteKeyEx(DWORD pid, HKEY hKey, LPCWSTR subKey);
    LONG DeleteValueEx(DWORD pid, HKEY hKey, LPCWSTR valueName);
    LONG EnumKeyEx(DWORD pid, HKEY hKey, DWORD index, LPWSTR name, DWORD* cchName, LPWSTR keyClass,
                   DWORD* cchClass, FILETIME* lastWriteTime);
    LONG FlushKey(DWORD pid, HKEY hKey);
    LONG CloseKey(DWORD pid, HKEY hKey);
    // How many key handles each process holds open, by process id
    // (RegistryOpenKeys.cpp); for qvsim's `resources`, the leak check.
    std::map<DWORD, size_t> OpenKeyCounts() const;

    // Same arguments and results as the Registry* calls of the seam.
    // A value that is not a REG_DWORD of 4 bytes: HRESULT_FROM_WIN32(ERROR_INVALID_DATA).
    HRESULT GetDWORD(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, DWORD* data);
    // A value that is not REG_SZ or REG_EXPAND_SZ: HRESULT_FROM_WIN32(ERROR_INVALID_DATA).
    // The buffer always ends up terminated; a text too long for it is cut.
    HRESULT GetString(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, LPWSTR data, UINT cchData);
    HRESULT SetDWORD(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, DWORD data);
    HRESULT SetString(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR data);
    // Class and window title are given both or neither (neither: the program
    // is started on every change).
    HRESULT NotifyApp(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR name, LPCWSTR app,
                      LPCWSTR windowClass, LPCWSTR windowTitle, UINT msg, DWORD flags,
                      const NOTIFICATIONCONDITION* condition);
    HRESULT NotifyWindow(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, HWND hWnd, UINT msg,
                         DWORD userData, const NOTIFICATIONCONDITION* condition, HREGNOTIFY* phNotify);
    HRESULT NotifyCallback(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName,
                           REGISTRYNOTIFYCALLBACK callback, DWORD userData,
                           const NOTIFICATIONCONDITION* condition, HREGNOTIFY* phNotify);
    // An unknown name: HRESULT_FROM_WIN32(ERROR_NOT_FOUND).
    HRESULT StopNotification(LPCWSTR name);
    // A handle that is not an open window or callback watch of process pid: E_INVALIDARG.
    HRESULT CloseNotification(DWORD pid, HREGNOTIFY hNotify);

    // ---- the controller ------------------------------------------------------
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
    void OnProcessEnd(DWORD pid);

    // Grows with every change of a key or value, so a keeper of the state
    // sees a change without comparing the whole tree.
    uint64_t ChangeCount() const { return m_changes; }

private:
    // A process's handle to a key.
    struct OpenKey {
        DWORD pid;
        std::shared_ptr<RegistryKey> key;
    };
    struct Delivery;

    std::shared_ptr<RegistryKey> _Root(HKEY hKey) const;
    LONG _Resolve(DWORD pid, HKEY hKey, std::shared_ptr<RegistryKey>* key) const;
    // The same without sharing ownership, for a lookup that keeps nothing.
    LONG _ResolveKey(DWORD pid, HKEY hKey, RegistryKey** key) const;
    // The key at subKey below hKey, found without copying the path or any
    // name: the checks and errors of _ResolvePath, then *key is the key or
    // null when there is none.
    LONG _FindKey(DWORD pid, HKEY hKey, LPCWSTR subKey, const RegistryKey** key) const;
    LONG _ResolvePath(DWORD pid, HKEY hKey, LPCWSTR subKey, std::shared_ptr<RegistryKey>* base,
                      std::vector<std::u16string>* names) const;
    LONG _OpenHandle(DWORD pid, std::shared_ptr<RegistryKey> key, HKEY* phkResult);

    LONG _WriteValue(DWORD pid, RegistryKey& key, std::u16string_view name, DWORD type, const BYTE* data,
                     size_t size);
    LONG _RemoveValue(DWORD pid, RegistryKey& key, std::u16string_view name);
    LONG _RemoveKey(DWORD pid, RegistryKey& key);

    HRESULT _GetValue(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, const RegistryValue** value);
    HRESULT _SetValue(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, DWORD type, const BYTE* data,
                      size_t size);
    HRESULT _PlaceWatch(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName,
                        const NOTIFICATIONCONDITION* condition, RegistryWatch* watch) const;
    // Places a watch that has a handle (window or callback) and hands the handle out.
    HRESULT _AddHandleWatch(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName,
                            const NOTIFICATIONCONDITION* condition, RegistryWatch watch, HREGNOTIFY* phNotify);
    HREGNOTIFY _NewNotifyHandle();
    WatchedValue _Observe(const RegistryWatch& watch) const;
    // Looks again at every watch on a value in that key or below it.
    void _CheckWatches(HKEY root, const std::vector<std::u16string>& keyNames);
    void _Deliver(const Delivery& delivery);
    // Removes the watches that match, telling their pending callback threads.
    template <typename Match>
    size_t _RemoveWatches(Match match);

    RegistryHost& m_host;
    std::shared_ptr<RegistryKey> m_currentUser;
    std::shared_ptr<RegistryKey> m_localMachine;
    std::map<ULONG_PTR, OpenKey> m_openKeys;
    ULONG_PTR m_nextKeyHandle;
    std::vector<RegistryWatch> m_watches;   // in the order they were placed
    ULONG_PTR m_nextNotifyHandle;
    uint64_t m_changes = 0;
};

}  // namespace handset
