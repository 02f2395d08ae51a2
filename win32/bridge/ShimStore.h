// The shim's own registry key, HKCU\Software\QuorvaleBridge: what the phone
// keeps outside any process (the clock, the pending user notifications, the
// bubbles shown, the persistent state-value watches), shared by every process
// of the bridge and by the phone driver. Reads and writes go to the real
// registry directly, so they never show as the service's changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Win32Imports.h"

namespace bridge {

#define QV_SHIM_KEY u"Software\\QuorvaleBridge"

// Opens (creating) the shim's key or a key below it; nullptr on failure.
HKEY OpenShimKey(const std::u16string& subKey);

bool ReadQword(HKEY key, LPCWSTR name, uint64_t* value);
void WriteQword(HKEY key, LPCWSTR name, uint64_t value);
bool ReadText(HKEY key, LPCWSTR name, std::u16string* text);
void WriteText(HKEY key, LPCWSTR name, const std::u16string& text);
bool ReadBytes(HKEY key, LPCWSTR name, std::vector<BYTE>* bytes);
void WriteBytes(HKEY key, LPCWSTR name, const void* data, DWORD size);
// Names of the subkeys of key, as the registry enumerates them.
std::vector<std::u16string> SubkeyNames(HKEY key);
// Deletes subKey of key with everything below it.
void DeleteTree(HKEY key, const std::u16string& subKey);
// The name of the key a record is kept under, by its id (a notification's
// handle, a bubble's id): the id as the events print it (0x00a00004).
std::u16string RecordKeyName(uint32_t id);

// Holds the shim's named mutex (one for every process), so a read-modify-write
// of the store is not interleaved with another process's.
class CShimLock {
public:
    CShimLock();
    ~CShimLock();
    CShimLock(const CShimLock&) = delete;
    CShimLock& operator=(const CShimLock&) = delete;

private:
    HANDLE m_hMutex;
};

}  // namespace bridge
