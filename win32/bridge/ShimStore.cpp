/*
 * Wraps the registry calls that the rest of the bridge uses for its shared records. Callers open a
 * key with OpenShimKey, move typed values through the Read and Write pairs, and close the key
 * themselves. A Read returns false when the value is absent, which callers use as a flag for
 * optional fields. None of these functions takes CShimLock, so a caller doing several steps must
 * hold it around them.
 */
#include "ShimStore.h"

#include "text/HexText.h"
#include "text/Utf.h"

namespace bridge {

std::u16string RecordKeyName(uint32_t id) { return handset::FromUtf8(handset::HexId(id)); }

HKEY OpenShimKey(const std::u16string& subKey) {
    std::u16string path = QV_SHIM_KEY;
    if (!subKey.empty()) path += u"\\" + subKey;
    HKEY key = nullptr;
    if (Win32_RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// The type must match as well as the size, so eight bytes of text are refused.
bool ReadQword(HKEY key, LPCWSTR name, uint64_t* value) {
    DWORD type = 0, size = sizeof *value;
    return Win32_RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
               ERROR_SUCCESS &&
           type == QV_REG_QWORD && size == sizeof *value;
}

void WriteQword(HKEY key, LPCWSTR name, uint64_t value) { WriteBytes(key, name, &value, sizeof value); }

bool ReadBytes(HKEY key, LPCWSTR name, std::vector<BYTE>* bytes) {
    DWORD type = 0, size = 0;
    if (Win32_RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    bytes->assign(size, 0);
    return Win32_RegQueryValueExW(key, name, nullptr, &type, bytes->data(), &size) == ERROR_SUCCESS;
}

// Eight bytes are tagged as a QWORD whatever they hold. ReadBytes ignores the type, so such a blob
// still reads back.
void WriteBytes(HKEY key, LPCWSTR name, const void* data, DWORD size) {
    Win32_RegSetValueExW(key, name, 0, size == sizeof(uint64_t) ? QV_REG_QWORD : REG_BINARY,
                         static_cast<const BYTE*>(data), size);
}

bool ReadText(HKEY key, LPCWSTR name, std::u16string* text) {
    std::vector<BYTE> bytes;
    if (!ReadBytes(key, name, &bytes)) return false;
    text->assign(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
    while (!text->empty() && text->back() == 0) text->pop_back();
    return true;
}

// The terminator is counted: "ab" takes 6 bytes. Empty text takes 2, so it stays distinct from an
// absent value.
void WriteText(HKEY key, LPCWSTR name, const std::u16string& text) {
    Win32_RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

std::vector<std::u16string> SubkeyNames(HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD cch = 256;
        if (Win32_RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, cch);
    }
    return names;
}

void DeleteTree(HKEY key, const std::u16string& subKey) {
    HKEY child = nullptr;
    if (Win32_RegOpenKeyExW(key, subKey.c_str(), 0, KEY_ALL_ACCESS, &child) != ERROR_SUCCESS) return;
    // The names are collected before any deletion, because deleting shifts the enumeration index.
    // Children go first, since RegDeleteKeyW refuses a key that has subkeys.
    for (const std::u16string& name : SubkeyNames(child)) DeleteTree(child, name);
    Win32_RegCloseKey(child);
    Win32_RegDeleteKeyW(key, subKey.c_str());
}

CShimLock::CShimLock() : m_hMutex(Win32_CreateMutexW(nullptr, FALSE, u"QuorvaleBridge:Store")) {
    if (m_hMutex != nullptr) Win32_WaitForSingleObject(m_hMutex, INFINITE);
}

CShimLock::~CShimLock() {
    if (m_hMutex == nullptr) return;
    Win32_ReleaseMutex(m_hMutex);
    Win32_CloseHandle(m_hMutex);
}

}  // namespace bridge
