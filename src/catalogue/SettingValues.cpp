/*
 * Turns registry values into settings only after their type and size have been checked, and
 * separates refused reads from plain answers. Each reader passes its query result through
 * NoteRefusal, so one error variable shared by a run of reads ends up holding the first refusal.
 * OpenSettingKey builds its path with FormatSettingKeyPath.
 */
#include "catalogue/SettingValues.h"

namespace {

// The registry's answer to one value read, noting a refusal for the caller.
LONG NoteRefusal(LONG lError, LONG* plRefused) {
    if (plRefused != nullptr && *plRefused == ERROR_SUCCESS && IsRefusedRead(lError)) *plRefused = lError;
    return lError;
}

}  // namespace

bool IsRefusedRead(LONG lError) {
    return lError != ERROR_SUCCESS && lError != ERROR_FILE_NOT_FOUND && lError != ERROR_MORE_DATA;
}

bool ReadDwordSetting(HKEY hKey, LPCWSTR pszValueName, DWORD* pdwValue, LONG* plRefused) {
    BYTE abData[sizeof(DWORD)] = {};
    DWORD cbData = sizeof abData;
    DWORD dwType = REG_NONE;
    if (NoteRefusal(RegQueryValueExW(hKey, pszValueName, nullptr, &dwType, abData, &cbData), plRefused) !=
        ERROR_SUCCESS)
        return false;
    // A shorter value also reads successfully, leaving cbData below 4, so the size is checked as
    // well as the type.
    if (dwType != REG_DWORD || cbData != sizeof abData) return false;
    *pdwValue = static_cast<DWORD>(abData[0]) | static_cast<DWORD>(abData[1]) << 8 |
                static_cast<DWORD>(abData[2]) << 16 | static_cast<DWORD>(abData[3]) << 24;
    return true;
}

bool ReadStringSetting(HKEY hKey, LPCWSTR pszValueName, std::u16string* pstrValue, LONG* plRefused) {
    WCHAR szText[kMaxSettingTextChars + 1];
    DWORD cbData = sizeof szText;
    DWORD dwType = REG_NONE;
    if (NoteRefusal(RegQueryValueExW(hKey, pszValueName, nullptr, &dwType, reinterpret_cast<BYTE*>(szText), &cbData),
                    plRefused) != ERROR_SUCCESS)
        return false;
    if (dwType != REG_SZ && dwType != REG_EXPAND_SZ) return false;
    if (cbData == 0) {
        pstrValue->clear();
        return true;
    }
    if (cbData > sizeof szText || cbData % sizeof(WCHAR) != 0) return false;
    const DWORD cchData = cbData / sizeof(WCHAR);
    // The text "abc" with its NUL is 8 bytes, so cchData is 4 and index 3 must hold the NUL;
    // WideLength below relies on finding one.
    if (szText[cchData - 1] != u'\0') return false;
    pstrValue->assign(szText, WideLength(szText));
    return true;
}

bool FormatSettingKeyPath(LPCWSTR pszRoot, DWORD dwID, LPWSTR pszPath, size_t cchPath) {
    // The number 0xFFFFFFFF becomes "-1", which the loader's _wtol turns back into the same
    // number.
    return SUCCEEDED(StringCchPrintfW(pszPath, cchPath, u"%s\\%ld", pszRoot, static_cast<LONG>(dwID)));
}

LONG OpenSettingKey(LPCWSTR pszRoot, DWORD dwID, HKEY* phKey) {
    WCHAR szPath[MAX_PATH];
    *phKey = nullptr;
    if (!FormatSettingKeyPath(pszRoot, dwID, szPath, MAX_PATH)) return ERROR_INVALID_PARAMETER;
    return RegOpenKeyExW(HKEY_CURRENT_USER, szPath, 0, KEY_ALL_ACCESS, phKey);
}
