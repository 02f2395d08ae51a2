// The registry as a simulated process reaches it: the Reg* and Registry*
// calls of the seam, one for one, with the calling process's id passed
// explicitly. Each does every check of the arguments the phone does, so it
// can be tested without the rest of the handset. Its one user is the seam's
// wrappers (RegistryApi.cpp), through CurrentProcessRegistry(); the registry
// tests build one over a RegistryStore. The controller's face of the same
// store is ControllerRegistry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/platform/Registry.h"
#include "registry/RegistryStore.h"

namespace handset {

class ProcessRegistry {
public:
    explicit ProcessRegistry(RegistryStore& store) : m_store(store) {}
    ProcessRegistry(const ProcessRegistry&) = delete;
    ProcessRegistry& operator=(const ProcessRegistry&) = delete;

    RegistryHost& host() { return m_store.host(); }
    // What the race detector is told the registry calls order on: the store
    // every thread shares (its watch callbacks acquire the same).
    const void* raceObject() const { return &m_store; }

    // ---- keys: the Reg* calls -----------------------------------------------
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

    // ---- state values and watches: the Registry* calls ----------------------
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

private:
    LONG _Resolve(DWORD pid, HKEY hKey, std::shared_ptr<RegistryKey>* key) const;
    // The key at subKey below hKey, found without copying the path or any
    // name: the checks and errors of _ResolvePath, then *key is the key or
    // null when there is none.
    LONG _FindKey(DWORD pid, HKEY hKey, LPCWSTR subKey, const RegistryKey** key) const;
    LONG _ResolvePath(DWORD pid, HKEY hKey, LPCWSTR subKey, std::shared_ptr<RegistryKey>* base,
                      std::vector<std::u16string>* names) const;
    // The key at subKey below hKey: the errors of _ResolvePath, or
    // ERROR_FILE_NOT_FOUND when there is no such key.
    LONG _ExistingKey(DWORD pid, HKEY hKey, LPCWSTR subKey, std::shared_ptr<RegistryKey>* key) const;

    HRESULT _GetValue(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, const RegistryValue** value);
    HRESULT _SetValue(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, DWORD type, const BYTE* data,
                      size_t size);
    HRESULT _PlaceWatch(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName,
                        const NOTIFICATIONCONDITION* condition, RegistryWatch* watch) const;
    // Places a watch that has a handle (window or callback) and hands the handle out.
    HRESULT _AddHandleWatch(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName,
                            const NOTIFICATIONCONDITION* condition, RegistryWatch watch, HREGNOTIFY* phNotify);

    RegistryStore& m_store;
};

// The registry the seam's registry calls reach; the handset owns it.
ProcessRegistry& CurrentProcessRegistry();

}  // namespace handset
