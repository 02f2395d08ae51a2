// The seam's registry and state-value calls. Each asks the fault switch first,
// then hands the call to the handset's registry, as the calls of a process,
// with the calling process's id.
// Apart from the reserved arguments, every check of the arguments is the
// registry's own.
//
// An armed fault makes the call fail as the phone's registry does when its
// store cannot be reached:
//   RegOpenKeyExW, RegCreateKeyExW, RegQueryValueExW, RegSetValueExW,
//   RegDeleteKeyW, RegDeleteValueW, RegEnumKeyExW, RegFlushKey: ERROR_ACCESS_DENIED
//   (RegOpenKeyExW and RegCreateKeyExW also set the result handle to null);
//   RegCloseKey: ERROR_INVALID_HANDLE, and the handle stays open;
//   every Registry* call: E_FAIL (RegistryNotifyWindow and RegistryNotifyCallback
//   also set the result handle to null).
// A fault armed with an error code returns that code instead.
#include "app/platform/Registry.h"

#include "faults/CallFaults.h"
#include "kernel/PlatformCall.h"
#include "kernel/RaceAnnotations.h"
#include "registry/ProcessRegistry.h"
#include "registry/RegistryHost.h"

namespace {

// The handset's registry, as the calls of a process.
handset::ProcessRegistry& Calls() { return handset::CurrentProcessRegistry(); }

DWORD Caller() { return Calls().host().CurrentProcessId(); }

// The registry is one store shared by every thread: a write is seen by the
// reads after it, in that order (the race detector is told so).
template <class Result>
Result Written(Result result) {
    handset::RaceRelease(Calls().raceObject());
    return result;
}
template <class Result>
Result Read(Result result) {
    handset::RaceAcquire(Calls().raceObject());
    return result;
}
// Creating a key may find the key (a read) or make it (a write).
template <class Result>
Result ReadAndWritten(Result result) {
    handset::RaceAcquire(Calls().raceObject());
    handset::RaceRelease(Calls().raceObject());
    return result;
}

// The code a failing call returns: the one its fault was armed with, else usual.
LONG FaultCode(LONG usual) { return static_cast<LONG>(handset::FaultErrorOr(static_cast<uint32_t>(usual))); }

}  // namespace

LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*ulOptions*/, REGSAM /*samDesired*/,
                          PHKEY phkResult) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegOpenKeyExW")) {
        if (phkResult != nullptr) *phkResult = nullptr;
        return FaultCode(ERROR_ACCESS_DENIED);
    }
    return Read(Calls().OpenKeyEx(Caller(), hKey, lpSubKey, phkResult));
}

LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/, LPWSTR /*lpClass*/,
                            DWORD /*dwOptions*/, REGSAM /*samDesired*/,
                            LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                            LPDWORD lpdwDisposition) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegCreateKeyExW")) {
        if (phkResult != nullptr) *phkResult = nullptr;
        return FaultCode(ERROR_ACCESS_DENIED);
    }
    return ReadAndWritten(Calls().CreateKeyEx(Caller(), hKey, lpSubKey, phkResult, lpdwDisposition));
}

LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegQueryValueExW")) return FaultCode(ERROR_ACCESS_DENIED);
    if (lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
    return Read(Calls().QueryValueEx(Caller(), hKey, lpValueName, lpType, lpData, lpcbData));
}

LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                           DWORD cbData) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegSetValueExW")) return FaultCode(ERROR_ACCESS_DENIED);
    return Written(Calls().SetValueEx(Caller(), hKey, lpValueName, dwType, lpData, cbData));
}

LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegDeleteKeyW")) return FaultCode(ERROR_ACCESS_DENIED);
    return Written(Calls().DeleteKeyEx(Caller(), hKey, lpSubKey));
}

LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegDeleteValueW")) return FaultCode(ERROR_ACCESS_DENIED);
    return Written(Calls().DeleteValueEx(Caller(), hKey, lpValueName));
}

LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                          LPWSTR lpClass, LPDWORD lpcchClass, FILETIME* lpftLastWriteTime) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegEnumKeyExW")) return FaultCode(ERROR_ACCESS_DENIED);
    if (lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
    return Read(Calls().EnumKeyEx(Caller(), hKey, dwIndex, lpName, lpcchName, lpClass, lpcchClass, lpftLastWriteTime));
}

LONG WINAPI RegFlushKey(HKEY hKey) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegFlushKey")) return FaultCode(ERROR_ACCESS_DENIED);
    return Calls().FlushKey(Caller(), hKey);
}

LONG WINAPI RegCloseKey(HKEY hKey) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegCloseKey")) return FaultCode(ERROR_INVALID_HANDLE);
    return Calls().CloseKey(Caller(), hKey);
}

HRESULT WINAPI RegistryGetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD* pdwData) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegistryGetDWORD")) return FaultCode(E_FAIL);
    return Read(Calls().GetDWORD(Caller(), hKey, pszSubKey, pszValueName, pdwData));
}

HRESULT WINAPI RegistryGetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPWSTR pszData,
                                 UINT cchData) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegistryGetString")) return FaultCode(E_FAIL);
    return Read(Calls().GetString(Caller(), hKey, pszSubKey, pszValueName, pszData, cchData));
}

HRESULT WINAPI RegistrySetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD dwData) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegistrySetDWORD")) return FaultCode(E_FAIL);
    return Written(Calls().SetDWORD(Caller(), hKey, pszSubKey, pszValueName, dwData));
}

HRESULT WINAPI RegistrySetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszData) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegistrySetString")) return FaultCode(E_FAIL);
    return Written(Calls().SetString(Caller(), hKey, pszSubKey, pszValueName, pszData));
}

HRESULT WINAPI RegistryNotifyApp(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszName,
                                 LPCWSTR pszApp, LPCWSTR pszClass, LPCWSTR pszWindow, UINT msg, DWORD dwFlags,
                                 NOTIFICATIONCONDITION* pCondition) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegistryNotifyApp")) return FaultCode(E_FAIL);
    return Written(Calls().NotifyApp(Caller(), hKey, pszSubKey, pszValueName, pszName, pszApp, pszClass, pszWindow,
                                     msg, dwFlags, pCondition));
}

HRESULT WINAPI RegistryNotifyWindow(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, HWND hWnd, UINT msg,
                                    DWORD dwUserData, NOTIFICATIONCONDITION* pCondition,
                                    HREGNOTIFY* phNotify) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegistryNotifyWindow")) {
        if (phNotify != nullptr) *phNotify = nullptr;
        return FaultCode(E_FAIL);
    }
    return Written(Calls().NotifyWindow(Caller(), hKey, pszSubKey, pszValueName, hWnd, msg, dwUserData, pCondition,
                                        phNotify));
}

HRESULT WINAPI RegistryNotifyCallback(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName,
                                      REGISTRYNOTIFYCALLBACK pfnRegistryNotifyCallback, DWORD dwUserData,
                                      NOTIFICATIONCONDITION* pCondition, HREGNOTIFY* phNotify) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegistryNotifyCallback")) {
        if (phNotify != nullptr) *phNotify = nullptr;
        return FaultCode(E_FAIL);
    }
    return Written(Calls().NotifyCallback(Caller(), hKey, pszSubKey, pszValueName, pfnRegistryNotifyCallback,
                                          dwUserData, pCondition, phNotify));
}

HRESULT WINAPI RegistryStopNotification(LPCWSTR pszName) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegistryStopNotification")) return FaultCode(E_FAIL);
    return Calls().StopNotification(pszName);
}

HRESULT WINAPI RegistryCloseNotification(HREGNOTIFY hNotify) {
    const handset::PlatformCall call;
    if (handset::CallFails("RegistryCloseNotification")) return FaultCode(E_FAIL);
    return Calls().CloseNotification(Caller(), hNotify);
}
