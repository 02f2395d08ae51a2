// The loading step both settings lists share: every subkey of a settings root
// becomes one record, numbered by the subkey's name, and the records end up
// in ascending order of their numbers compared as unsigned. Used by
// AlarmSettingList::Load and MDaySettingList::Load.
#pragma once

#include <algorithm>
#include <new>
#include <vector>

#include "../app/platform/Platform.h"

// The longest subkey name the enumeration takes, with its NUL; a longer name
// ends the enumeration there.
constexpr DWORD kSettingNameChars = 256;

// TRecord: default-constructible with its defaults, a DWORD m_dwID and a
// bool Load() that reads the subkey of m_dwID. Appends the records that load
// to records, whose owner takes them, then sorts the whole array. A root that
// can neither be opened nor created gives no records.
template <class TRecord>
void LoadSettingRecords(LPCWSTR pszRoot, std::vector<TRecord*>& records) {
    HKEY hRoot = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, pszRoot, 0, KEY_ALL_ACCESS, &hRoot) != ERROR_SUCCESS) {
        DWORD dwDisposition = 0;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, pszRoot, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &hRoot, &dwDisposition) != ERROR_SUCCESS)
            hRoot = nullptr;
    }
    if (hRoot != nullptr) {
        for (DWORD dwIndex = 0;; ++dwIndex) {
            WCHAR szName[kSettingNameChars];
            DWORD cchName = kSettingNameChars;
            if (RegEnumKeyExW(hRoot, dwIndex, szName, &cchName, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            TRecord* pRecord = new (std::nothrow) TRecord();
            if (pRecord == nullptr) continue;
            pRecord->m_dwID = static_cast<DWORD>(_wtol(szName));
            if (pRecord->Load())
                records.push_back(pRecord);
            else
                delete pRecord;
        }
        RegCloseKey(hRoot);
    }
    // Stable, so that records with equal numbers keep the enumeration's order
    // and a load always gives the same list.
    std::stable_sort(records.begin(), records.end(),
                     [](const TRecord* a, const TRecord* b) { return a->m_dwID < b->m_dwID; });
}
