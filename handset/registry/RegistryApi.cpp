// The seam's registry and state-value calls. Each asks the fault switch first,
// then hands the call to the handset's registry with the calling process's id.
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
#include "registry/Registry.h"
#include "registry/RegistryHost.h"

namespace {

handset::Registry& Store() { return handset::CurrentRegistry(); }

DWORD Caller() { return Store().host().CurrentProcessId(); }

// The registry is one store shared by every thread: a write is seen by the
// reads after it, in that order (the race detector is told so).
template <class Result>
Result Written(Result result) {
    handset::RaceRelease(&Store());
    return result;
}
template <class Result>
Result Read(Result result) {
    handset::RaceAcquire(&Store());
    return result;
}
// Creating a key may find the key (a read) or make it (a write).
template <class Result>
Result ReadAndWritten(Result result) {
    handset::RaceAcquire(&Store());
    handset::RaceRelease(&Store());
    return result;
}

bool Fails(const char* callName) { return handset::CallFails(callName); }

// The code a failing call returns: the one its fault was armed with, else usual.
LONG FaultCode(LONG usual) { return static_cast<LONG>(handset::FaultErrorOr(static_cast<uint32_t>(usual))); }

}  // namespace

LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*ulOptions*/, REGSAM /*samDesired*/,
                          PHKEY phkResult) {
    const handset::PlatformCall call;
    if (Fails("RegOpenKeyExW")) {
        if (phkResult != nullptr) *phkResult = nullptr;
        return FaultCode(ERROR_ACCESS_DENIED);
    }
    return Read(Store().OpenKeyEx(Caller(), hKey, lpSubKey, phkResult));
}

LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/, LPWSTR /*lpClass*/,
                            DWORD /*dwOptions*/, REGSAM /*samDesired*/,
                            LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                            LPDWORD lpdwDisposition) {
    const handset::PlatformCall call;
    if (Fails("RegCreateKeyExW")) {
        if (phkResult != nullptr) *phkResult = nullptr;
        return FaultCode(ERROR_ACCESS_DENIED);
    }
    return ReadAndWritten(Store().CreateKeyEx(Caller(), hKey, lpSubKey, phkResult, lpdwDisposition));
}

LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData) {
    const handset::PlatformCall call;
    if (Fails("RegQueryValueExW")) return FaultCode(ERROR_ACCESS_DENIED);
    if (lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
    return Read(Store().QueryValueEx(Caller(), hKey, lpValueName, lpType, lpData, lpcbData));
}

LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                           DWORD cbData) {
    const handset::PlatformCall call;
    if (Fails("RegSetValueExW")) return FaultCode(ERROR_ACCESS_DENIED);
    return Written(Store().SetValueEx(Caller(), hKey, lpValueName, dwType, lpData, cbData));
}

LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    const handset::PlatformCall call;
    if (Fails("RegDeleteKeyW")) return FaultCode(ERROR_ACCESS_DENIED);
    return Written(Store().DeleteKeyEx(Caller(), hKey, lpSubKey));
}

LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    const handset::PlatformCall call;
    if (Fails("RegDeleteValueW")) return FaultCode(ERROR_ACCESS_DENIED);
    return Written(Store().DeleteValueEx(Caller(), hKey, lpValueName));
}

LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                          LPWSTR lpClass, LPDWORD lpcchClass, FILETIME* lpftLastWriteTime) {
    const handset::PlatformCall call;
    if (Fails("RegEnumKeyExW")) return FaultCode(ERROR_ACCESS_DENIED);
    if (lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
    return Read(Store().EnumKeyEx(Caller(), hKey, dwIndex, lpName, lpcchName, lpClass, lpcchClass, lpftLastWriteTime));
}

LONG WINAPI RegFlushKey(HKEY hKey) {
    const handset::PlatformCall call;
    if (Fails("RegFlushKey")) return FaultCode(ERROR_ACCESS_DENIED);
    return Store().FlushKey(Caller(), hKey);
}

LONG WINAPI RegCloseKey(HKEY hKey) {
    const handset::PlatformCall call;
    if (Fails("RegCloseKey")) return FaultCode(ERROR_INVALID_HANDLE);
    return Store().CloseKey(Caller(), hKey);
}

HRESULT WINAPI RegistryGetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD* pdwData) {
    const handset::PlatformCall call;
    if (Fails("RegistryGetDWORD")) return FaultCode(E_FAIL);
    return Read(Store().GetDWORD(Caller(), hKey, pszSubKey, pszValueName, pdwData));
}

HRESULT WINAPI RegistryGetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPWSTR pszData,
                                 UINT cchData) {
    const handset::PlatformCall call;
    if (Fails("RegistryGetString")) return FaultCode(E_FAIL);
    return Read(Store().GetString(Caller(), hKey, pszSubKey, pszValueName, pszData, cchData));
}

HRESULT WINAPI RegistrySetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD dwData) {
    const handset::PlatformCall call;
    if (Fails("RegistrySetDWORD")) return FaultCode(E_FAIL);
    return Written(Store().SetDWORD(Caller(), hKey, pszSubKey, pszValueName, dwData));
}

HRESULT WINAPI RegistrySetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszData) {
    const handset::PlatformCall call;
    if (Fails("RegistrySetString")) return FaultCode(E_FAIL);
    return Written(Store().SetString(Caller(), hKey, pszSubKey, pszValueName, pszData));
}

HRESULT WINAPI RegistryNotifyApp(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszName,
                                 LPCWSTR pszApp, LPCWSTR pszClass, LPCWSTR pszWindow, UINT msg, DWORD dwFlags,
                                 NOTIFICATIONCONDITION* pCondition) {
    const handset::PlatformCall call;
    if (Fails("RegistryNotifyApp")) return FaultCode(E_FAIL);
    return Written(Store().NotifyApp(Caller(), hKey, pszSubKey, pszValueName, pszName, pszApp, pszClass, pszWindow, msg,
                             dwFlags, pCondition));
}

HRESULT WINAPI RegistryNotifyWindow(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, HWND hWnd, UINT msg,
                                    DWORD dwUserData, NOTIFICATIONCONDITION* pCondition,
                                    HREGNOTIFY* phNotify) {
    const handset::PlatformCall call;
    if (Fails("RegistryNotifyWindow")) {
        if (phNotify != nullptr) *phNotify = nullptr;
        return FaultCode(E_FAIL);
    }
    return Written(Store().NotifyWindow(Caller(), hKey, pszSubKey, pszValueName, hWnd, msg, dwUserData, pCondition,
                                phNotify));
}

HRESULT WINAPI RegistryNotifyCallback(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName,
                                      REGISTRYNOTIFYCALLBACK pfnRegistryNotifyCallback, DWORD dwUserData,
                                      NOTIFICATIONCONDITION* pCondition, HREGNOTIFY* phNotify) {
    const handset::PlatformCall call;
    if (Fails("RegistryNotifyCallback")) {
        if (phNotify != nullptr) *phNotify = nullptr;
        return FaultCode(E_FAIL);
    }
    return Written(Store().NotifyCallback(Caller(), hKey, pszSubKey, pszValueName, pfnRegistryNotifyCallback, dwUserData,
                                  pCondition, phNotify));
}

HRESULT WINAPI RegistryStopNotification(LPCWSTR pszName) {
    const handset::PlatformCall call;
    if (Fails("RegistryStopNotification")) return FaultCode(E_FAIL);
    return Store().StopNotification(pszName);
}

HRESULT WINAPI RegistryCloseNotification(HREGNOTIFY hNotify) {
    const handset::PlatformCall call;
    if (Fails("RegistryCloseNotification")) return FaultCode(E_FAIL);
    return Store().CloseNotification(Caller(), hNotify);
}
