// The registry calls: the desktop's registry itself, with the changes the
// service makes written as the handset's "write" and "delete" events. So the
// bridge knows each open key's path, it keeps the path of every key the
// service opened or created until the key is closed.
#include <map>
#include <mutex>
#include <vector>

#include "PhoneOutput.h"
#include "RegistryPaths.h"
#include "registry/RegistryText.h"
#include "text/Utf.h"

namespace {

std::mutex g_pathsMutex;
// Shared by all threads of the process; hold g_pathsMutex for every use of the map.
std::map<HKEY, bridge::KeyPath>& OpenPaths() {
    static std::map<HKEY, bridge::KeyPath> paths;
    return paths;
}

// Replaces what was kept under the same handle value, since the system may give a closed key's
// value to a new one.
void Remember(HKEY key, const bridge::KeyPath& path) {
    std::lock_guard<std::mutex> hold(g_pathsMutex);
    OpenPaths()[key] = path;
}

}  // namespace

namespace bridge {

// Starts from the path of hKey and appends the names in subKey: a key remembered as HKCU\Software
// with subKey "A\B" gives the names Software, A, B. A null or empty subKey gives hKey's own path.
// For an unknown handle *path is left as it was.
bool PathOf(HKEY hKey, LPCWSTR subKey, KeyPath* path) {
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CLASSES_ROOT) {
        *path = KeyPath{hKey, {}};
    } else {
        std::lock_guard<std::mutex> hold(g_pathsMutex);
        auto it = OpenPaths().find(hKey);
        if (it == OpenPaths().end()) return false;
        *path = it->second;
    }
    std::u16string name;
    for (const char16_t* p = subKey; p != nullptr && *p != 0; ++p) {
        if (*p == u'\\') {
            // Empty names are dropped, so leading, doubled or trailing backslashes do not change
            // the path.
            if (!name.empty()) path->names.push_back(name);
            name.clear();
        } else {
            name += *p;
        }
    }
    // The last name has no backslash after it, so it is added here.
    if (!name.empty()) path->names.push_back(name);
    return true;
}

std::string PathText(const KeyPath& path) { return handset::QuoteIfNeeded(handset::FormatKeyPath(path.root, path.names)); }

void PrintWrite(const KeyPath& path, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size) {
    // With null data the size is taken as 0, so nothing is read through the pointer.
    const std::vector<BYTE> bytes(data, data + (data != nullptr ? size : 0));
    bridge::PrintEvent("write " + PathText(path) + " " +
                       handset::QuoteIfNeeded(handset::ToUtf8(valueName != nullptr ? valueName : u"")) + " " +
                       handset::FormatRegistryData(type, bytes));
}

}  // namespace bridge

LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
    const LONG error = Win32_RegOpenKeyExW(hKey, lpSubKey, ulOptions, samDesired, phkResult);
    bridge::KeyPath path;
    // *phkResult is looked at only after success. If the parent's path is unknown the key still
    // opens, but it is not remembered and later changes through it print no event.
    if (error == ERROR_SUCCESS && bridge::PathOf(hKey, lpSubKey, &path)) Remember(*phkResult, path);
    return error;
}

LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                            REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                            LPDWORD lpdwDisposition) {
    const LONG error = Win32_RegCreateKeyExW(hKey, lpSubKey, Reserved, lpClass, dwOptions, samDesired,
                                             lpSecurityAttributes, phkResult, lpdwDisposition);
    bridge::KeyPath path;
    // Remembered whether the key was made or already there; creating a key prints no event.
    if (error == ERROR_SUCCESS && bridge::PathOf(hKey, lpSubKey, &path)) Remember(*phkResult, path);
    return error;
}

LONG WINAPI RegCloseKey(HKEY hKey) {
    {
        // Forgotten before the real close: once closed, the same handle value could go to another
        // thread's new key, and erasing afterwards would drop that key's path.
        std::lock_guard<std::mutex> hold(g_pathsMutex);
        OpenPaths().erase(hKey);
    }
    return Win32_RegCloseKey(hKey);
}

LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                           DWORD cbData) {
    const LONG error = Win32_RegSetValueExW(hKey, lpValueName, Reserved, dwType, lpData, cbData);
    bridge::KeyPath path;
    // Printed only after the registry took the value, so a failed write leaves no event.
    if (error == ERROR_SUCCESS && bridge::PathOf(hKey, nullptr, &path))
        bridge::PrintWrite(path, lpValueName, dwType, lpData, cbData);
    return error;
}

LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    const LONG error = Win32_RegDeleteValueW(hKey, lpValueName);
    bridge::KeyPath path;
    if (error == ERROR_SUCCESS && bridge::PathOf(hKey, nullptr, &path))
        bridge::PrintEvent("delete " + bridge::PathText(path) + " " +
                           handset::QuoteIfNeeded(handset::ToUtf8(lpValueName != nullptr ? lpValueName : u"")));
    return error;
}

LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    const LONG error = Win32_RegDeleteKeyW(hKey, lpSubKey);
    bridge::KeyPath path;
    // The path can still be formed after the key is gone, because it comes from the remembered
    // names and not from the registry.
    if (error == ERROR_SUCCESS && bridge::PathOf(hKey, lpSubKey, &path))
        bridge::PrintEvent("delete " + bridge::PathText(path));
    return error;
}
