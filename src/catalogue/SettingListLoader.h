// The loading step both settings lists share: every subkey of a settings root
// becomes one record, numbered by the subkey's name, and the records end up
// in ascending order of their numbers compared as unsigned. Used by
// AlarmSettingList::Load and MDaySettingList::Load.
#pragma once

#include <algorithm>
#include <new>
#include <vector>

#include "app/Trace.h"
#include "app/platform/Platform.h"
#include "catalogue/SettingValues.h"

// The longest subkey name the enumeration takes, with its NUL; a longer name
// ends the enumeration there.
constexpr DWORD kSettingNameChars = 256;

// TRecord: default-constructible with its defaults, a DWORD m_dwID and a
// bool Load(LONG*) that reads the subkey of m_dwID and reports the registry's
// error. Appends the records that load to records, whose owner takes them,
// then sorts the whole array. The enumeration ends at the end of the subkeys
// or at a name that does not fit; a subkey that cannot be found through its
// number is skipped. Any other failure (the root neither opened nor created,
// the enumeration refused, an entry's subkey or value refused) leaves records
// as they were, so the caller can keep what it had; the result is then that
// failure's error code, else ERROR_SUCCESS.
template <class TRecord>
LONG LoadSettingRecords(LPCWSTR pszRoot, std::vector<TRecord*>& records) {
    HKEY hRoot = nullptr;
    LONG lResult = RegOpenKeyExW(HKEY_CURRENT_USER, pszRoot, 0, KEY_ALL_ACCESS, &hRoot);
    if (lResult != ERROR_SUCCESS) {
        DWORD dwDisposition = 0;
        lResult = RegCreateKeyExW(HKEY_CURRENT_USER, pszRoot, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &hRoot, &dwDisposition);
        if (lResult != ERROR_SUCCESS) return lResult;
    }
    std::vector<TRecord*> loaded;
    for (DWORD dwIndex = 0;; ++dwIndex) {
        WCHAR szName[kSettingNameChars];
        DWORD cchName = kSettingNameChars;
        lResult = RegEnumKeyExW(hRoot, dwIndex, szName, &cchName, nullptr, nullptr, nullptr, nullptr);
        if (lResult != ERROR_SUCCESS) break;
        TRecord* pRecord = new (std::nothrow) TRecord();
        if (pRecord == nullptr) continue;
        pRecord->m_dwID = static_cast<DWORD>(_wtol(szName));
        LONG lRecord = ERROR_SUCCESS;
        const bool bLoaded = pRecord->Load(&lRecord);
        if (bLoaded && !IsRefusedRead(lRecord)) {
            loaded.push_back(pRecord);
            continue;
        }
        delete pRecord;
        // A subkey that is not there is skipped; one the registry would not
        // open or read this time fails the whole read, or that entry would be
        // missing from the list until the next change.
        if (IsRefusedRead(lRecord)) {
            RegCloseKey(hRoot);
            for (TRecord* pLoaded : loaded) delete pLoaded;
            return lRecord;
        }
    }
    RegCloseKey(hRoot);
    if (lResult != ERROR_NO_MORE_ITEMS && lResult != ERROR_MORE_DATA) {
        for (TRecord* pRecord : loaded) delete pRecord;
        return lResult;
    }
    records.insert(records.end(), loaded.begin(), loaded.end());
    // Stable, so that records with equal numbers keep the enumeration's order
    // and a load always gives the same list.
    std::stable_sort(records.begin(), records.end(),
                     [](const TRecord* a, const TRecord* b) { return a->m_dwID < b->m_dwID; });
    return ERROR_SUCCESS;
}

// Reads the list under pszRoot afresh into records, whose records it frees
// first; on a failed read records keep what they held. The loader's result.
template <class TRecord>
LONG ReloadSettingRecords(LPCWSTR pszRoot, std::vector<TRecord*>& records) {
    std::vector<TRecord*> fresh;
    const LONG lResult = LoadSettingRecords(pszRoot, fresh);
    if (lResult != ERROR_SUCCESS) return lResult;
    for (TRecord* pRecord : records) delete pRecord;
    records.swap(fresh);
    return ERROR_SUCCESS;
}

// An evaluation's reload of a settings list (AlarmSettingList or
// MDaySettingList): true when the list was read afresh. A failed read keeps
// the list as it was rather than silencing every entry, and is logged; the
// caller keeps its reload flag, so the next evaluation reads it again.
template <class TList>
bool ReloadForEvaluation(TList& list, LPCWSTR pszListName) {
    const LONG lResult = list.Reload();
    if (lResult == ERROR_SUCCESS) return true;
    Trace(TraceLevel::AE, u"%s list not read (%d), kept until the next evaluation", pszListName,
          static_cast<int>(lResult));
    return false;
}
