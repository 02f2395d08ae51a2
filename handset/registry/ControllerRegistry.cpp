/*
 * Gives the controller access to the registry by root and path, without opening key handles. Calls
 * that write a value or create a key make the missing keys on the way, while reads and deletions
 * go through _FindKey and fail when the key is absent. Changes report a registry error code, and
 * reads report only true or false. The DWORD and string helpers convert their data and rely on
 * SetValue and GetValue for the rest.
 */
#include "registry/ControllerRegistry.h"

#include "registry/RegistryData.h"
#include "registry/RegistryText.h"
#include "text/AsciiCase.h"
#include "text/Utf.h"

namespace handset {

// Splits a text such as "hklm\Software\App" into HKEY_LOCAL_MACHINE and "Software\App", ignoring
// ASCII case in the root name. The outputs are written only on success.
bool ControllerRegistry::ParseRootedPath(const std::u16string& text, HKEY* root, std::u16string* subKey) {
    static const struct {
        const char16_t* name;
        HKEY root;
    } kRoots[] = {{u"HKCU", HKEY_CURRENT_USER},
                  {u"HKLM", HKEY_LOCAL_MACHINE},
                  {u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                  {u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}};
    // Without a backslash split is npos, so substr takes the whole text as the root name; "HKCU"
    // alone gives that root with an empty sub key.
    size_t split = text.find(u'\\');
    std::u16string_view rootName = std::u16string_view(text).substr(0, split);
    for (const auto& candidate : kRoots) {
        if (!EqualsAsciiNoCase(rootName, candidate.name)) continue;
        std::u16string rest = split == std::u16string::npos ? std::u16string() : text.substr(split + 1);
        std::vector<std::u16string> names;
        // The split is only a check that the path is well formed. The caller gets the text, and
        // the calls that take it split it again.
        if (SplitKeyPath(rest, &names) != ERROR_SUCCESS) return false;
        *root = candidate.root;
        *subKey = rest;
        return true;
    }
    return false;
}

// Tells an unknown root, a malformed path and a missing key apart by error code. On success the
// key is never null, so callers may use it at once.
LONG ControllerRegistry::_FindKey(HKEY root, const std::u16string& subKey, std::shared_ptr<RegistryKey>* key) const {
    auto rootKey = m_store.Root(root);
    if (!rootKey) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> names;
    LONG error = SplitKeyPath(subKey, &names);
    if (error != ERROR_SUCCESS) return error;
    *key = rootKey->FindPath(names);
    return *key ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Missing keys on the path are created, so a value can be set without calling CreateKey first.
LONG ControllerRegistry::SetValue(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD type,
                                  const std::vector<BYTE>& data) {
    auto rootKey = m_store.Root(root);
    if (!rootKey) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> names;
    LONG error = SplitKeyPath(subKey, &names);
    if (error != ERROR_SUCCESS) return error;
    // The limits are checked before CreatePath, so a name or data that is too long leaves no new
    // keys behind.
    if (name.size() > kMaxValueNameChars || data.size() > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
    bool created = false;
    auto key = m_store.CreatePath(*rootKey, names, &created);
    if (!key) return ERROR_INVALID_PARAMETER;
    return m_store.WriteValue(0, *key, name, type, data.data(), data.size());
}

// A missing key gives ERROR_FILE_NOT_FOUND and is not created.
LONG ControllerRegistry::DeleteValue(HKEY root, const std::u16string& subKey, const std::u16string& name) {
    std::shared_ptr<RegistryKey> key;
    LONG error = _FindKey(root, subKey, &key);
    return error != ERROR_SUCCESS ? error : m_store.RemoveValue(0, *key, name);
}

LONG ControllerRegistry::DeleteKey(HKEY root, const std::u16string& subKey) {
    std::shared_ptr<RegistryKey> key;
    // The lookup's error is passed on as it is; otherwise the store's own answer to the removal is
    // the result.
    LONG error = _FindKey(root, subKey, &key);
    return error != ERROR_SUCCESS ? error : m_store.RemoveKey(0, *key);
}

LONG ControllerRegistry::CreateKey(HKEY root, const std::u16string& subKey) {
    auto rootKey = m_store.Root(root);
    if (!rootKey) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> names;
    LONG error = SplitKeyPath(subKey, &names);
    if (error != ERROR_SUCCESS) return error;
    // CreatePath asks for this flag, but it is not passed on, so the caller is not told whether
    // the key is new.
    bool created = false;
    return m_store.CreatePath(*rootKey, names, &created) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

// Lines are added after those already in the list: the values first, then the sub keys, each
// marked by a trailing backslash. A missing key adds none.
bool ControllerRegistry::ShowKey(HKEY root, const std::u16string& subKey, std::vector<std::string>* lines) const {
    std::shared_ptr<RegistryKey> key;
    if (_FindKey(root, subKey, &key) != ERROR_SUCCESS) return false;
    for (const RegistryValue& value : key->values()) {
        // A key's default value has an empty name, which would otherwise show as a blank.
        std::string shownName = value.name.empty() ? "(default)" : ToUtf8(value.name);
        lines->push_back("  " + shownName + " = " + FormatRegistryData(value.type, value.data));
    }
    for (const auto& subkey : key->subkeys()) lines->push_back("  " + ToUtf8(subkey->name()) + "\\");
    return true;
}

// Either output may be null when the caller does not want it. Those given are replaced, not added
// to, and a missing key leaves them untouched.
bool ControllerRegistry::ListKey(HKEY root, const std::u16string& subKey, std::vector<RegistryValue>* values,
                                 std::vector<std::u16string>* subkeys) const {
    std::shared_ptr<RegistryKey> key;
    if (_FindKey(root, subKey, &key) != ERROR_SUCCESS) return false;
    if (values != nullptr) *values = key->values();
    if (subkeys != nullptr) {
        subkeys->clear();
        for (const auto& subkey : key->subkeys()) subkeys->push_back(subkey->name());
    }
    return true;
}

// False covers both a missing key and a missing value, and the outputs then keep what they held.
bool ControllerRegistry::GetValue(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD* type,
                                  std::vector<BYTE>* data) const {
    std::shared_ptr<RegistryKey> key;
    if (_FindKey(root, subKey, &key) != ERROR_SUCCESS) return false;
    // The pointer leads to a value the key holds, so type and data are copied out while the local
    // shared_ptr still keeps the key.
    const RegistryValue* value = key->FindValue(name);
    if (value == nullptr) return false;
    if (type != nullptr) *type = value->type;
    if (data != nullptr) *data = value->data;
    return true;
}

LONG ControllerRegistry::SetDword(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD value) {
    return SetValue(root, subKey, name, REG_DWORD, DwordData(value));
}

// Limits and missing keys are handled by SetValue, which checks the size of the converted bytes,
// not the length of the text.
LONG ControllerRegistry::SetString(HKEY root, const std::u16string& subKey, const std::u16string& name,
                                   std::u16string_view text) {
    return SetValue(root, subKey, name, REG_SZ, StringData(text));
}

// The value must be stored as REG_DWORD; a REG_SZ "5" gives false and is not converted. The type
// is tested before the data is decoded, so value stays untouched for other types.
bool ControllerRegistry::GetDword(HKEY root, const std::u16string& subKey, const std::u16string& name,
                                  DWORD* value) const {
    DWORD type = 0;
    std::vector<BYTE> data;
    return GetValue(root, subKey, name, &type, &data) && type == REG_DWORD && DwordFromData(data, value);
}

}  // namespace handset
