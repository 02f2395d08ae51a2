// Key paths as the handset prints them ("HKCU\Software\..."), for the
// registry's change events and the state-value calls.
#pragma once

#include <string>
#include <vector>

#include "Win32Imports.h"

namespace bridge {

struct KeyPath {
    HKEY root = nullptr;
    std::vector<std::u16string> names;
};

// The path of subKey (may be null) below hKey, a root or a key the service
// opened; false for a key the bridge does not know.
bool PathOf(HKEY hKey, LPCWSTR subKey, KeyPath* path);
std::string PathText(const KeyPath& path);
void PrintWrite(const KeyPath& path, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size);

}  // namespace bridge
