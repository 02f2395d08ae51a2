// Readers for the values of one settings subkey as the Clock application
// writes them, shared by the alarm and memorial-day records. A reader stores
// into its output only when the value is exactly of the expected form, so a
// value that is missing, mistyped or malformed leaves the member at its
// default.
#pragma once

#include <string>

#include "app/platform/Platform.h"

// The longest text a string setting may hold, without its NUL.
constexpr DWORD kMaxSettingTextChars = MAX_PATH - 1;

// Whether a registry error met while reading a setting is the registry
// refusing the call (its store could not be reached) rather than an answer
// about the setting: a key or value that is missing, or a value too long for
// its buffer, is an answer; so is success.
bool IsRefusedRead(LONG lError);

// plRefused, when given and still ERROR_SUCCESS, takes the error of a read the
// registry refused (IsRefusedRead), so a caller can tell a setting that is
// truly absent or malformed from one it could not read this time.

// A REG_DWORD of exactly 4 bytes.
bool ReadDwordSetting(HKEY hKey, LPCWSTR pszValueName, DWORD* pdwValue, LONG* plRefused = nullptr);

// A REG_SZ or REG_EXPAND_SZ of at most kMaxSettingTextChars characters: either
// empty (no bytes) or an even number of bytes ending in a NUL character. An
// expandable text is taken literally. The text ends at its first NUL.
bool ReadStringSetting(HKEY hKey, LPCWSTR pszValueName, std::u16string* pstrValue, LONG* plRefused = nullptr);

// The key path of the entry numbered dwID under pszRoot: "%s\%ld", the number
// signed. False when the path does not fit cchPath characters.
bool FormatSettingKeyPath(LPCWSTR pszRoot, DWORD dwID, LPWSTR pszPath, size_t cchPath);

// Opens the entry's subkey under pszRoot of HKEY_CURRENT_USER, without
// creating it; the registry's error code, ERROR_SUCCESS when *phKey is open.
LONG OpenSettingKey(LPCWSTR pszRoot, DWORD dwID, HKEY* phKey);
