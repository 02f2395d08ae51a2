// The registry: persistent keys with typed values under HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE, and the state-value layer over it (typed reads and
// writes returning HRESULTs, and change watches that post a message, run a
// callback or start a program).
#pragma once

#include "app/platform/Types.h"

// Gives access to stored settings on two levels. The Reg calls work on an open key: open or create
// it, read or write its values, then close it with RegCloseKey; they return a Win32 error code.
// The Registry calls take a root key, subkey and value name at once and return an HRESULT. Their
// watches compare a changed value with an optional NOTIFICATIONCONDITION before they notify.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
// Contains the query (0x01), enumerate (0x08) and notify (0x10) rights, which make up the 0x19,
// plus the standard read right 0x20000.
#define KEY_READ 0x00020019
#define KEY_WRITE 0x00020006
#define KEY_ALL_ACCESS 0x000F003F

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

typedef DWORD REGSAM;

// The error is the return value itself, with ERROR_SUCCESS as 0; testing the result with SUCCEEDED
// would take error 2 for success.
LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                            REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                            LPDWORD lpdwDisposition);
// lpcbData counts bytes, not characters: the buffer size going in, the data size coming out. A
// null lpData asks for the size alone, and a buffer that is too small gives ERROR_MORE_DATA.
LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData);
// For text, cbData is in bytes and includes the terminating NUL: u"abc" takes 8.
LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                           DWORD cbData);
LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// lpcchName must be set to the buffer size again before each call, since it comes back as the
// name's length. Counting dwIndex up from 0 ends with ERROR_NO_MORE_ITEMS; deleting keys on the
// way shifts the indexes.
LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                          LPWSTR lpClass, LPDWORD lpcchClass, FILETIME* lpftLastWriteTime);
LONG WINAPI RegFlushKey(HKEY hKey);
LONG WINAPI RegCloseKey(HKEY hKey);

// ---- state values ----------------------------------------------------------
enum REG_COMPARISONTYPE {
    REG_CT_ANYCHANGE,
    REG_CT_EQUAL,
    REG_CT_NOT_EQUAL,
    REG_CT_GREATER,
    REG_CT_GREATER_OR_EQUAL,
    REG_CT_LESS,
    REG_CT_LESS_OR_EQUAL,
    REG_CT_CONTAINS,
    REG_CT_STARTS_WITH,
    REG_CT_ENDS_WITH
};

struct NOTIFICATIONCONDITION {
    REG_COMPARISONTYPE ctComparisonType;
    DWORD dwMask;
    // ctComparisonType and the value's type decide which member is read: psz for text, dw for
    // numbers.
    union {
        LPCWSTR psz;
        DWORD dw;
    } TargetValue;
};

// No name of the notification on the started program's command line.
#define RNAF_NONAMEONCMDLINE 0x00000001

typedef void (*REGISTRYNOTIFYCALLBACK)(HREGNOTIFY hNotify, DWORD dwUserData, const BYTE* pData,
                                       const UINT cbData);

HRESULT WINAPI RegistryGetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD* pdwData);
HRESULT WINAPI RegistryGetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPWSTR pszData,
                                 UINT cchData);
HRESULT WINAPI RegistrySetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD dwData);
HRESULT WINAPI RegistrySetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszData);

HRESULT WINAPI RegistryNotifyApp(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszName,
                                 LPCWSTR pszApp, LPCWSTR pszClass, LPCWSTR pszWindow, UINT msg, DWORD dwFlags,
                                 NOTIFICATIONCONDITION* pCondition);
HRESULT WINAPI RegistryNotifyWindow(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, HWND hWnd, UINT msg,
                                    DWORD dwUserData, NOTIFICATIONCONDITION* pCondition,
                                    HREGNOTIFY* phNotify);
HRESULT WINAPI RegistryNotifyCallback(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName,
                                      REGISTRYNOTIFYCALLBACK pfnRegistryNotifyCallback, DWORD dwUserData,
                                      NOTIFICATIONCONDITION* pCondition, HREGNOTIFY* phNotify);
// Ends a watch made by RegistryNotifyApp, which is known by its name; the window and callback
// watches give out a handle and end through RegistryCloseNotification.
HRESULT WINAPI RegistryStopNotification(LPCWSTR pszName);
HRESULT WINAPI RegistryCloseNotification(HREGNOTIFY hNotify);
