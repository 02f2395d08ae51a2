// The registry: the order keys enumerate in, names that differ only in case,
// deleting a key that has subkeys and a key still open, buffers too small for
// a name or a value, missing keys and values.
//
// Everything lives under HKEY_CURRENT_USER "Software\QvConformance", removed
// before and after the run.
#include "Report.h"

using namespace conformance;

namespace {

const WCHAR kRoot[] = u"Software\\QvConformance";

// Deletes a key with everything below it, one level at a time.
void DeleteTree(HKEY hParent, LPCWSTR pszName) {
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(hParent, pszName, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return;
    for (int i = 0; i < 100; ++i) {
        WCHAR szSub[256];
        DWORD cch = 256;
        // Index 0 is asked for on each pass because deleting a subkey moves the remaining ones
        // down. A subkey that could not be deleted would come back each time, and the bound of 100
        // passes ends the loop then.
        if (RegEnumKeyExW(hKey, 0, szSub, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        DeleteTree(hKey, szSub);
    }
    // Closed before the delete, since on a desktop Win32 a deleted key lingers until its last
    // handle is closed.
    RegCloseKey(hKey);
    RegDeleteKeyW(hParent, pszName);
}

// Opens the key if it exists and creates it otherwise. The caller closes the returned handle. On
// failure the result is nullptr and *pdwDisposition keeps the value the caller gave it.
HKEY Create(HKEY hParent, LPCWSTR pszName, DWORD* pdwDisposition = nullptr) {
    HKEY hKey = nullptr;
    DWORD dwDisposition = 0;
    if (RegCreateKeyExW(hParent, pszName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey,
                        &dwDisposition) != ERROR_SUCCESS)
        return nullptr;
    if (pdwDisposition != nullptr) *pdwDisposition = dwDisposition;
    return hKey;
}

void CreateAndClose(HKEY hParent, LPCWSTR pszName) {
    HKEY hKey = Create(hParent, pszName);
    if (hKey != nullptr) RegCloseKey(hKey);
}

LONG SetDword(HKEY hKey, LPCWSTR pszValue, DWORD dw) {
    return RegSetValueExW(hKey, pszValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dw), sizeof(dw));
}

void SayKeys(LPCWSTR pszName, HKEY hKey) {
    COrder order;
    for (DWORD i = 0; i < 50; ++i) {
        WCHAR szSub[256];
        // Set again on each pass, because the call replaces the buffer size with the length of the
        // name it returned.
        DWORD cch = 256;
        if (RegEnumKeyExW(hKey, i, szSub, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        order.Add(szSub);
    }
    order.Say(pszName);
}

void Enumeration(HKEY hRoot) {
    HKEY hList = Create(hRoot, u"List");
    // The names tell the possible orders apart: as created, "b C a 10 9 B2 -1"; by character code,
    // "-1 10 9 B2 C a b"; ignoring case, "-1 10 9 a b B2 C".
    for (LPCWSTR pszName : {u"b", u"C", u"a", u"10", u"9", u"B2", u"-1"}) CreateAndClose(hList, pszName);
    SayKeys(u"enum.keys created b C a 10 9 B2 -1", hList);

    // Room for four characters and the terminator, while "LongerName12" needs 13 in all.
    WCHAR szName[5];
    DWORD cch = 5;
    CreateAndClose(hRoot, u"LongerName12");
    HKEY hLong = Create(hRoot, u"Long");
    CreateAndClose(hLong, u"LongerName12");
    SayCode(u"enum.name longer than the buffer", RegEnumKeyExW(hLong, 0, szName, &cch, nullptr, nullptr, nullptr, nullptr));
    // The size is restored so that only the index differs from a normal call: hLong has one
    // subkey, so index 1 is past the end.
    cch = 5;
    SayCode(u"enum.past the end", RegEnumKeyExW(hLong, 1, szName, &cch, nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(hLong);
    RegCloseKey(hList);
}

void CaseOfNames(HKEY hRoot) {
    HKEY hMixed = Create(hRoot, u"Mixed");
    RegCloseKey(hMixed);
    HKEY hKey = nullptr;
    SayCode(u"case.open MIXED", RegOpenKeyExW(hRoot, u"MIXED", 0, KEY_ALL_ACCESS, &hKey));
    if (hKey != nullptr) RegCloseKey(hKey);
    // 0 is neither of the two disposition codes, so a failed create prints "no" below.
    DWORD dwDisposition = 0;
    hKey = Create(hRoot, u"mixed", &dwDisposition);
    SayYes(u"case.create mixed opens the existing key", dwDisposition == REG_OPENED_EXISTING_KEY);
    SetDword(hKey, u"Value", 1);
    // If value names ignore case, this overwrites the 1 and the query for "value" reads 2. If the
    // query finds nothing, dwData stays 0 and that is printed.
    SetDword(hKey, u"VALUE", 2);
    DWORD dwData = 0, cb = sizeof(dwData), dwType = 0;
    SayCode(u"case.query value", RegQueryValueExW(hKey, u"value", nullptr, &dwType,
                                                  reinterpret_cast<BYTE*>(&dwData), &cb));
    SayNumber(u"case.value after writing Value then VALUE", static_cast<LONG>(dwData));
    RegCloseKey(hKey);
    HKEY hCase = Create(hRoot, u"CaseList");
    CreateAndClose(hCase, u"Key");
    CreateAndClose(hCase, u"KEY");
    SayKeys(u"case.keys after creating Key then KEY", hCase);
    RegCloseKey(hCase);
}

void Deletion(HKEY hRoot) {
    // One call creates all three levels.
    CreateAndClose(hRoot, u"Tree\\Leaf\\Deeper");
    SayCode(u"delete.key with subkeys", RegDeleteKeyW(hRoot, u"Tree"));
    HKEY hKey = nullptr;
    // Shows whether the delete above left the subtree in place or took it along; the result of
    // "delete.leaf" depends on that too.
    SayCode(u"delete.open its subkey after", RegOpenKeyExW(hRoot, u"Tree\\Leaf", 0, KEY_ALL_ACCESS, &hKey));
    if (hKey != nullptr) RegCloseKey(hKey);
    SayCode(u"delete.leaf", RegDeleteKeyW(hRoot, u"Tree\\Leaf\\Deeper"));
    SayCode(u"delete.missing key", RegDeleteKeyW(hRoot, u"NoSuchKey"));

    HKEY hDoomed = Create(hRoot, u"Doomed");
    SetDword(hDoomed, u"Value", 1);
    // hDoomed stays open across the delete, so the next two calls show what a handle to a deleted
    // key still allows. Only their codes are printed, not the data read.
    SayCode(u"delete.key still open", RegDeleteKeyW(hRoot, u"Doomed"));
    SayCode(u"delete.then write through the open handle", SetDword(hDoomed, u"Value", 2));
    DWORD dwData = 0, cb = sizeof(dwData);
    SayCode(u"delete.then read through the open handle",
            RegQueryValueExW(hDoomed, u"Value", nullptr, nullptr, reinterpret_cast<BYTE*>(&dwData), &cb));
    SayCode(u"delete.then close", RegCloseKey(hDoomed));
    SayCode(u"delete.open after", RegOpenKeyExW(hRoot, u"Doomed", 0, KEY_ALL_ACCESS, &hKey));
    if (hKey != nullptr) RegCloseKey(hKey);
}

void Values(HKEY hRoot) {
    HKEY hKey = Create(hRoot, u"Values");
    const WCHAR szHello[] = u"hello";
    // The size is in bytes and includes the terminator: six characters of two bytes, 12 in all.
    RegSetValueExW(hKey, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(szHello), sizeof(szHello));
    DWORD dwType = 0, cb = 0;
    // With no data buffer the call reports just the type and the size.
    SayCode(u"value.size query", RegQueryValueExW(hKey, u"Text", nullptr, &dwType, nullptr, &cb));
    NKDbgPrintfW(u"value.size query.type and bytes: %lu %lu\r\n", dwType, cb);
    BYTE small[4];
    // cb carries the buffer size in and the needed size out, so it is set before each query that
    // passes a buffer. Four bytes cannot hold the 12 stored.
    cb = sizeof(small);
    SayCode(u"value.buffer too small", RegQueryValueExW(hKey, u"Text", nullptr, &dwType, small, &cb));
    SayNumber(u"value.buffer too small.bytes needed", static_cast<LONG>(cb));
    cb = sizeof(small);
    SayCode(u"value.missing", RegQueryValueExW(hKey, u"NoSuchValue", nullptr, &dwType, small, &cb));
    SayCode(u"value.delete missing", RegDeleteValueW(hKey, u"NoSuchValue"));
    SayCode(u"value.delete", RegDeleteValueW(hKey, u"Text"));
    RegCloseKey(hKey);
    HKEY hNone = nullptr;
    SayCode(u"key.open missing", RegOpenKeyExW(hRoot, u"NoSuchKey", 0, KEY_READ, &hNone));

}

}  // namespace

int WINAPI _tWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    Say(u"family", u"registry");
    // Keys left by a run that did not finish would make the root an existing key and could add
    // names to the enumerations.
    DeleteTree(HKEY_CURRENT_USER, kRoot);
    DWORD dwDisposition = 0;
    HKEY hRoot = Create(HKEY_CURRENT_USER, kRoot, &dwDisposition);
    SayYes(u"root.created new", hRoot != nullptr && dwDisposition == REG_CREATED_NEW_KEY);
    if (hRoot == nullptr) return 1;
    Enumeration(hRoot);
    CaseOfNames(hRoot);
    Deletion(hRoot);
    Values(hRoot);
    // The root handle is closed before the tree is removed, so that the open below finds no key
    // kept alive by this program.
    RegCloseKey(hRoot);
    DeleteTree(HKEY_CURRENT_USER, kRoot);
    HKEY hKey = nullptr;
    SayCode(u"root.open after removal", RegOpenKeyExW(HKEY_CURRENT_USER, kRoot, 0, KEY_READ, &hKey));
    Say(u"end", u"registry");
    return 0;
}
