/*
 * Keeps the registry as two trees of keys and serves programs, which pass a pid and a key handle,
 * and the controller, which passes a root and a path and counts as pid 0. Both meet in
 * _WriteValue, _RemoveValue and _RemoveKey, which change the tree, count the change, report it to
 * the host if a program made it, and then call _CheckWatches. That compares the watches at or
 * below the changed key with the value each saw last and delivers the ones that fire through the
 * host. Handles belong to the process that opened them and go when it ends.
 */
#include "registry/Registry.h"

#include <algorithm>
#include <cstring>

#include "kernel/RaceAnnotations.h"
#include "registry/RegistryData.h"
#include "registry/RegistryText.h"
#include "text/Utf.h"

namespace handset {

namespace {

// Key handles are 0x1000 + 4n and watch handles 0x40000000 + 4n, so neither
// meets the other nor the predefined roots at 0x80000000.
constexpr ULONG_PTR kFirstKeyHandle = 0x00001000;
// The last multiple of 4 before the watch handles begin; this number itself may still be given
// out.
constexpr ULONG_PTR kLastKeyHandle = 0x3FFFFFFC;
constexpr ULONG_PTR kFirstNotifyHandle = 0x40000000;
// One step of 4 further would be 0x80000000, where the predefined roots start.
constexpr ULONG_PTR kLastNotifyHandle = 0x7FFFFFFC;

// ERROR_SUCCESS becomes S_OK, so a caller can pass a result through without testing it first.
HRESULT FromWin32(LONG error) { return HRESULT_FROM_WIN32(error); }

// Measures before copying and refuses text over the limit instead of cutting it. A null pointer is
// read through an empty literal, which relies on BoundedTextLength giving a length of zero for it.
bool ReadText(LPCWSTR text, size_t maxChars, std::u16string* out) {
    size_t length = 0;
    if (!BoundedTextLength(text, &length) || length > maxChars) return false;
    out->assign(text == nullptr ? u"" : text, length);
    return true;
}

std::vector<std::u16string> FoldNames(const std::vector<std::u16string>& names) {
    std::vector<std::u16string> folded;
    folded.reserve(names.size());
    for (const auto& name : names) folded.push_back(FoldName(name));
    return folded;
}

// Compares whole names, so Soft is no prefix of Software. An empty prefix, which stands for a
// root, matches every path, and a prefix longer than the path matches none.
bool HasPrefix(const std::vector<std::u16string>& names, const std::vector<std::u16string>& prefix) {
    if (prefix.size() > names.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!NamesEqual(names[i], prefix[i])) return false;
    return true;
}

// The program a watch starts: the path without its double quotes (text after
// the closing quote is not part of it).
std::u16string ProgramPath(const std::u16string& app) {
    // Unquoted text is taken whole, spaces included. For "ab" x in quotes as shown, the closing
    // quote is at index 3 and the two characters from index 1 are kept. Without a closing quote
    // everything after the first one is the path.
    if (app.empty() || app[0] != u'"') return app;
    size_t close = app.find(u'"', 1);
    return app.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1);
}

}  // namespace

// One watch's report, taken out of the watch so that delivering it cannot be
// disturbed by a watch being placed or closed meanwhile.
struct Registry::Delivery {
    // _CheckWatches fills this struct by position, so the order of the fields and its initializer
    // list have to change together.
    WatchKind kind;
    DWORD ownerPid;
    HREGNOTIFY handle;
    UINT msg;
    bool hasWindow;
    std::u16string windowClass;
    std::u16string windowTitle;
    std::u16string appPath;
    std::u16string appCmdLine;
    HWND hWnd;
    DWORD userData;
    REGISTRYNOTIFYCALLBACK callback;
    // Shared with the watch, not a copy of its state: when _RemoveWatches clears the flag, a
    // callback that has not started yet sees it and does nothing.
    std::shared_ptr<bool> open;
    // The value as it was when the watch fired; later writes do not alter what is delivered.
    WatchedValue value;
};

// The root keys exist from the start and take no entry in m_openKeys, since their predefined
// handles are recognised directly.
Registry::Registry(RegistryHost& host)
    : m_host(host),
      m_currentUser(std::make_shared<RegistryKey>(HKEY_CURRENT_USER, u"HKEY_CURRENT_USER", nullptr)),
      m_localMachine(std::make_shared<RegistryKey>(HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE", nullptr)),
      m_nextKeyHandle(kFirstKeyHandle),
      m_nextNotifyHandle(kFirstNotifyHandle) {}

// Clears the open flag of every watch, so a callback the host runs later returns before it touches
// this object. The flag outlives the Registry because the callback shares its ownership.
Registry::~Registry() {
    _RemoveWatches([](const RegistryWatch&) { return true; });
}

// Watches must be removed through here, because the flag has to be cleared for callbacks already
// handed to the host. Erasing from m_watches directly would leave those able to run. Returns how
// many were removed, which the callers use to tell whether there was anything to close.
template <typename Match>
size_t Registry::_RemoveWatches(Match match) {
    return std::erase_if(m_watches, [&](const RegistryWatch& w) {
        if (!match(w)) return false;
        *w.open = false;
        return true;
    });
}

// ---- keys and handles ---------------------------------------------------------

std::shared_ptr<RegistryKey> Registry::_Root(HKEY hKey) const {
    // Gives null for any other handle, an open key handle included.
    if (hKey == HKEY_CURRENT_USER) return m_currentUser;
    if (hKey == HKEY_LOCAL_MACHINE) return m_localMachine;
    return nullptr;
}

// Turns a handle into a key without taking ownership; the pointer is held up by the tree or by the
// m_openKeys entry. Callers that go on to change the registry use _Resolve instead.
LONG Registry::_ResolveKey(DWORD pid, HKEY hKey, RegistryKey** key) const {
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE) {
        *key = (hKey == HKEY_CURRENT_USER ? m_currentUser : m_localMachine).get();
        return ERROR_SUCCESS;
    }
    auto it = m_openKeys.find(reinterpret_cast<ULONG_PTR>(hKey));
    // Another process's handle gets the same answer as a number that was never given out.
    if (it == m_openKeys.end() || it->second.pid != pid) return ERROR_INVALID_HANDLE;
    // The entry keeps a deleted key's object alive, so the handle can still be recognised and gets
    // its own error until it is closed.
    if (it->second.key->deleted()) return ERROR_KEY_DELETED;
    *key = it->second.key.get();
    return ERROR_SUCCESS;
}

// Same lookup as _ResolveKey, but the caller shares ownership, so the key stays valid even if it
// is removed from the tree or its handle is closed during the call.
LONG Registry::_Resolve(DWORD pid, HKEY hKey, std::shared_ptr<RegistryKey>* key) const {
    RegistryKey* found = nullptr;
    LONG error = _ResolveKey(pid, hKey, &found);
    if (error == ERROR_SUCCESS) *key = found->shared_from_this();
    return error;
}

// Looks a key up for reading without building a list of names. A key that does not exist is no
// error here: the result is ERROR_SUCCESS with a null key, and the caller must test for it.
LONG Registry::_FindKey(DWORD pid, HKEY hKey, LPCWSTR subKey, const RegistryKey** key) const {
    *key = nullptr;
    RegistryKey* found = nullptr;
    LONG error = _ResolveKey(pid, hKey, &found);
    if (error != ERROR_SUCCESS) return error;
    size_t length = 0;
    if (!BoundedTextLength(subKey, &length)) return ERROR_INVALID_PARAMETER;
    error = ForEachKeyName(std::u16string_view(subKey != nullptr ? subKey : u"", length),
                           [&found](std::u16string_view name) {
                               // After a missing name found stays null while the rest of the path
                               // is still walked, so an error ForEachKeyName finds further on wins
                               // over the missing key.
                               if (found != nullptr) found = found->Subkey(name);
                           });
    if (error == ERROR_SUCCESS) *key = found;
    return error;
}

// Gives the base key and the names below it without requiring that those names exist, so opening,
// creating and watching can share it. A bad handle is reported before a bad path.
LONG Registry::_ResolvePath(DWORD pid, HKEY hKey, LPCWSTR subKey, std::shared_ptr<RegistryKey>* base,
                            std::vector<std::u16string>* names) const {
    LONG error = _Resolve(pid, hKey, base);
    if (error != ERROR_SUCCESS) return error;
    std::u16string path;
    if (!ReadText(subKey, kMaxInputChars, &path)) return ERROR_INVALID_PARAMETER;
    return SplitKeyPath(path, names);
}

// Each call gives a new number, 0x1000 and then 0x1004, even for a key that is already open.
// Numbers are not used again after closing, so an old handle cannot come to mean another key; when
// they run out, opening fails.
LONG Registry::_OpenHandle(DWORD pid, std::shared_ptr<RegistryKey> key, HKEY* phkResult) {
    if (m_nextKeyHandle > kLastKeyHandle) return ERROR_NOT_ENOUGH_MEMORY;
    ULONG_PTR handle = m_nextKeyHandle;
    m_nextKeyHandle += 4;
    m_openKeys[handle] = OpenKey{pid, std::move(key)};
    *phkResult = reinterpret_cast<HKEY>(handle);
    return ERROR_SUCCESS;
}

// The result is nulled before the first lookup, so a failed open leaves no old handle in the
// caller's variable.
LONG Registry::OpenKeyEx(DWORD pid, HKEY hKey, LPCWSTR subKey, HKEY* phkResult) {
    if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::shared_ptr<RegistryKey> base;
    std::vector<std::u16string> names;
    LONG error = _ResolvePath(pid, hKey, subKey, &base, &names);
    if (error != ERROR_SUCCESS) return error;
    auto key = base->FindPath(names);
    if (!key) return ERROR_FILE_NOT_FOUND;
    return _OpenHandle(pid, std::move(key), phkResult);
}

LONG Registry::CreateKeyEx(DWORD pid, HKEY hKey, LPCWSTR subKey, HKEY* phkResult, DWORD* disposition) {
    if (phkResult == nullptr || subKey == nullptr) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::shared_ptr<RegistryKey> base;
    std::vector<std::u16string> names;
    LONG error = _ResolvePath(pid, hKey, subKey, &base, &names);
    if (error != ERROR_SUCCESS) return error;
    // Tested before CreatePath, although _OpenHandle tests it too: otherwise the call could fail
    // and still leave a new key behind.
    if (m_nextKeyHandle > kLastKeyHandle) return ERROR_NOT_ENOUGH_MEMORY;
    bool created = false;
    auto key = base->CreatePath(names, &created);
    if (!key) return ERROR_INVALID_PARAMETER;
    // Counts once per call, however many levels of the path were missing. Watches are not checked,
    // since they compare values and not the presence of keys.
    if (created) ++m_changes;
    if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return _OpenHandle(pid, std::move(key), phkResult);
}

// Follows the usual two-step use: ask with null data for the size, then call again with a buffer.
LONG Registry::QueryValueEx(DWORD pid, HKEY hKey, LPCWSTR valueName, DWORD* type, BYTE* data, DWORD* cbData) {
    if (data != nullptr && cbData == nullptr) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<RegistryKey> key;
    LONG error = _Resolve(pid, hKey, &key);
    if (error != ERROR_SUCCESS) return error;
    std::u16string name;
    if (!ReadText(valueName, kMaxValueNameChars, &name)) return ERROR_INVALID_PARAMETER;
    const RegistryValue* value = key->FindValue(name);
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    DWORD size = static_cast<DWORD>(value->data.size());
    if (type != nullptr) *type = value->type;
    // A size query succeeds, and with cbData null as well it gives just the type.
    if (data == nullptr) {
        if (cbData != nullptr) *cbData = size;
        return ERROR_SUCCESS;
    }
    // Nothing is copied in part. For an 8-byte value and a 4-byte buffer, cbData becomes 8 and the
    // buffer is left alone; the type has already been filled in.
    if (*cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (size != 0) std::memcpy(data, value->data.data(), size);
    *cbData = size;
    return ERROR_SUCCESS;
}

LONG Registry::SetValueEx(DWORD pid, HKEY hKey, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD cbData) {
    // Null data with a size of zero is allowed and stores an empty value.
    if ((data == nullptr && cbData != 0) || cbData > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<RegistryKey> key;
    LONG error = _Resolve(pid, hKey, &key);
    if (error != ERROR_SUCCESS) return error;
    std::u16string name;
    if (!ReadText(valueName, kMaxValueNameChars, &name)) return ERROR_INVALID_PARAMETER;
    return _WriteValue(pid, *key, name, type, data, cbData);
}

LONG Registry::DeleteKeyEx(DWORD pid, HKEY hKey, LPCWSTR subKey) {
    // Null is refused here, whereas OpenKeyEx passes it on to _ResolvePath.
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<RegistryKey> base;
    std::vector<std::u16string> names;
    LONG error = _ResolvePath(pid, hKey, subKey, &base, &names);
    if (error != ERROR_SUCCESS) return error;
    // This shared pointer keeps the key alive while _RemoveKey takes it out of its parent.
    auto key = base->FindPath(names);
    if (!key) return ERROR_FILE_NOT_FOUND;
    return _RemoveKey(pid, *key);
}

LONG Registry::DeleteValueEx(DWORD pid, HKEY hKey, LPCWSTR valueName) {
    std::shared_ptr<RegistryKey> key;
    LONG error = _Resolve(pid, hKey, &key);
    if (error != ERROR_SUCCESS) return error;
    std::u16string name;
    if (!ReadText(valueName, kMaxValueNameChars, &name)) return ERROR_INVALID_PARAMETER;
    return _RemoveValue(pid, *key, name);
}

LONG Registry::EnumKeyEx(DWORD pid, HKEY hKey, DWORD index, LPWSTR name, DWORD* cchName, LPWSTR keyClass,
                         DWORD* cchClass, FILETIME* lastWriteTime) {
    if (name == nullptr || cchName == nullptr || (keyClass != nullptr && cchClass == nullptr))
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<RegistryKey> key;
    LONG error = _Resolve(pid, hKey, &key);
    if (error != ERROR_SUCCESS) return error;
    // The index is a position in the present list of subkeys, so adding or deleting keys between
    // calls can shift what it refers to.
    if (index >= key->subkeys().size()) return ERROR_NO_MORE_ITEMS;
    const std::u16string& subkeyName = key->subkeys()[index]->name();
    // The size counts the closing NUL on the way in but not on the way out: a name of 4 characters
    // needs 5 and returns 4. When the buffer is too small, cchName is left unchanged.
    if (*cchName < subkeyName.size() + 1) return ERROR_MORE_DATA;
    std::copy(subkeyName.begin(), subkeyName.end(), name);
    name[subkeyName.size()] = 0;
    *cchName = static_cast<DWORD>(subkeyName.size());
    // Keys carry no class here, so it is reported as empty; a class buffer of size zero is not
    // written to. The write time below is likewise given as zero.
    if (keyClass != nullptr) {
        if (*cchClass > 0) keyClass[0] = 0;
        *cchClass = 0;
    }
    if (lastWriteTime != nullptr) *lastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

// Just validates the handle, as changes take effect in the tree at once.
LONG Registry::FlushKey(DWORD pid, HKEY hKey) {
    std::shared_ptr<RegistryKey> key;
    return _Resolve(pid, hKey, &key);
}

LONG Registry::CloseKey(DWORD pid, HKEY hKey) {
    // Closing a root succeeds and changes nothing; the root stays usable.
    if (_Root(hKey)) return ERROR_SUCCESS;
    auto it = m_openKeys.find(reinterpret_cast<ULONG_PTR>(hKey));
    // Does not ask whether the key was deleted, so a handle to a deleted key can still be closed.
    if (it == m_openKeys.end() || it->second.pid != pid) return ERROR_INVALID_HANDLE;
    m_openKeys.erase(it);
    return ERROR_SUCCESS;
}

// ---- changes ------------------------------------------------------------------

LONG Registry::_WriteValue(DWORD pid, RegistryKey& key, std::u16string_view name, DWORD type, const BYTE* data,
                           size_t size) {
    // A write that StoreValue reports as no change is still shown to the host, but it is neither
    // counted nor checked against the watches.
    bool changed = key.StoreValue(name, type, data, size);
    if (changed) ++m_changes;
    // Pid 0 is the controller, whose own writes are not reported back as events.
    if (pid != 0) {
        // Read back from the key so that the event shows the value under the name the key holds,
        // which may differ in case from the caller's.
        const RegistryValue* value = key.FindValue(name);
        m_host.Event("write " + QuoteIfNeeded(FormatKeyPath(key.root(), key.PathNames())) + " " +
                     QuoteIfNeeded(ToUtf8(value->name)) + " " + FormatRegistryData(value->type, value->data));
    }
    // Comes last, so the host hears of the write before any message or program it sets off.
    if (changed) _CheckWatches(key.root(), key.PathNames());
    return ERROR_SUCCESS;
}

LONG Registry::_RemoveValue(DWORD pid, RegistryKey& key, std::u16string_view name) {
    const RegistryValue* value = key.FindValue(name);
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    // Copied before the removal, after which value no longer points to a live entry.
    std::string shownName = ToUtf8(value->name);
    key.RemoveValue(name);
    ++m_changes;
    if (pid != 0)
        m_host.Event("delete " + QuoteIfNeeded(FormatKeyPath(key.root(), key.PathNames())) + " " +
                     QuoteIfNeeded(shownName));
    _CheckWatches(key.root(), key.PathNames());
    return ERROR_SUCCESS;
}

LONG Registry::_RemoveKey(DWORD pid, RegistryKey& key) {
    RegistryKey* parent = key.parent();
    if (parent == nullptr) return ERROR_ACCESS_DENIED;   // a root stays
    // Root and path are taken while the key still hangs in the tree; the event and the watch check
    // below need them after it is gone.
    HKEY root = key.root();
    std::vector<std::u16string> names = key.PathNames();
    parent->RemoveSubkey(key.name());
    ++m_changes;
    if (pid != 0) m_host.Event("delete " + QuoteIfNeeded(FormatKeyPath(root, names)));
    // Passing the deleted key's own path reaches watches on keys further down too, whose values
    // have gone with it.
    _CheckWatches(root, names);
    return ERROR_SUCCESS;
}

// ---- state values -------------------------------------------------------------

HRESULT Registry::_GetValue(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, const RegistryValue** value) {
    *value = nullptr;
    // The value handed out points into the tree, so the caller has to be done with it before the
    // next write or delete.
    const RegistryKey* key = nullptr;
    LONG error = _FindKey(pid, hKey, subKey, &key);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    size_t nameLength = 0;
    if (!BoundedTextLength(valueName, &nameLength) || nameLength > kMaxValueNameChars) return E_INVALIDARG;
    // Tested after the value name, so a bad name gives E_INVALIDARG even when the key is missing.
    if (key == nullptr) return FromWin32(ERROR_FILE_NOT_FOUND);
    *value = key->FindValue(std::u16string_view(valueName != nullptr ? valueName : u"", nameLength));
    return *value == nullptr ? FromWin32(ERROR_FILE_NOT_FOUND) : S_OK;
}

// Creates whatever part of the path is missing and then writes, so a program need not create the
// key first.
HRESULT Registry::_SetValue(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, DWORD type, const BYTE* data,
                            size_t size) {
    std::shared_ptr<RegistryKey> base;
    std::vector<std::u16string> names;
    LONG error = _ResolvePath(pid, hKey, subKey, &base, &names);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    std::u16string name;
    // Checked before CreatePath so that a refused write leaves no empty keys behind.
    if (!ReadText(valueName, kMaxValueNameChars, &name) || size > kMaxValueBytes) return E_INVALIDARG;
    bool created = false;
    auto key = base->CreatePath(names, &created);
    if (!key) return E_INVALIDARG;
    // The new key counts apart from the value, so a first write into a new key can raise m_changes
    // by 2.
    if (created) ++m_changes;
    return FromWin32(_WriteValue(pid, *key, name, type, data, size));
}

HRESULT Registry::GetDWORD(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, DWORD* data) {
    if (data == nullptr) return E_INVALIDARG;
    const RegistryValue* value = nullptr;
    HRESULT hr = _GetValue(pid, hKey, subKey, valueName, &value);
    if (FAILED(hr)) return hr;
    // Type and size must both fit; the size test also keeps the fixed copy of 4 bytes within the
    // data.
    if (value->type != REG_DWORD || value->data.size() != 4) return FromWin32(ERROR_INVALID_DATA);
    std::memcpy(data, value->data.data(), 4);
    return S_OK;
}

HRESULT Registry::GetString(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, LPWSTR data, UINT cchData) {
    if (data == nullptr || cchData == 0) return E_INVALIDARG;
    // Emptied first, so the caller has a terminated text even when the lookup fails.
    data[0] = 0;
    const RegistryValue* value = nullptr;
    HRESULT hr = _GetValue(pid, hKey, subKey, valueName, &value);
    if (FAILED(hr)) return hr;
    // REG_EXPAND_SZ text is returned as stored, with its variables not expanded.
    if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) return FromWin32(ERROR_INVALID_DATA);
    std::u16string text = RegistryStringText(value->data);
    // Strictly less, to leave room for the NUL. "Hello" into 4 characters does not fit: length
    // becomes 3, the caller gets "Hel" and a NUL, and the result is ERROR_INSUFFICIENT_BUFFER.
    bool fits = text.size() < cchData;
    size_t length = fits ? text.size() : cchData - 1;
    std::copy(text.begin(), text.begin() + length, data);
    data[length] = 0;
    return fits ? S_OK : FromWin32(ERROR_INSUFFICIENT_BUFFER);
}

HRESULT Registry::SetDWORD(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, DWORD data) {
    std::vector<BYTE> bytes = DwordData(data);
    return _SetValue(pid, hKey, subKey, valueName, REG_DWORD, bytes.data(), bytes.size());
}

HRESULT Registry::SetString(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR data) {
    std::u16string text;
    if (data == nullptr || !ReadText(data, kMaxInputChars, &text)) return E_INVALIDARG;
    std::vector<BYTE> bytes;
    bytes.reserve((text.size() + 1) * 2);
    // Low byte first: the character 0x20AC is stored as AC 20. The two zero bytes after the loop
    // are the terminator, which is part of the stored data and counts towards its size limit.
    for (char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return _SetValue(pid, hKey, subKey, valueName, REG_SZ, bytes.data(), bytes.size());
}

// ---- watches ------------------------------------------------------------------

HRESULT Registry::_PlaceWatch(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName,
                              const NOTIFICATIONCONDITION* condition, RegistryWatch* watch) const {
    // Fills in the watch but does not add it to m_watches; the callers do that once nothing else
    // can fail. The condition is checked before the handle and the path.
    HRESULT hr = WatchCondition::FromPlatform(condition, &watch->condition);
    if (FAILED(hr)) return hr;
    std::shared_ptr<RegistryKey> base;
    std::vector<std::u16string> names;
    LONG error = _ResolvePath(pid, hKey, subKey, &base, &names);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    std::u16string name;
    if (!ReadText(valueName, kMaxValueNameChars, &name)) return E_INVALIDARG;
    // The full path from the root is stored, not the key, so the watch goes on after the handle is
    // closed and can wait for a key that does not exist yet.
    std::vector<std::u16string> keyNames = base->PathNames();
    keyNames.insert(keyNames.end(), names.begin(), names.end());
    watch->ownerPid = pid;
    watch->root = base->root();
    watch->keyNames = FoldNames(keyNames);
    watch->valueName = FoldName(name);
    // Records the present value so that the first change is compared with it and placing a watch
    // does not fire it. Root, key names and value name must be set before this, as _Observe reads
    // them.
    watch->last = _Observe(*watch);
    return S_OK;
}

// Null means the numbers have run out. Like key handles, they are not used again, so an old handle
// cannot close a newer watch.
HREGNOTIFY Registry::_NewNotifyHandle() {
    if (m_nextNotifyHandle > kLastNotifyHandle) return nullptr;
    HREGNOTIFY handle = reinterpret_cast<HREGNOTIFY>(m_nextNotifyHandle);
    m_nextNotifyHandle += 4;
    return handle;
}

HRESULT Registry::NotifyApp(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR name, LPCWSTR app,
                            LPCWSTR windowClass, LPCWSTR windowTitle, UINT msg, DWORD flags,
                            const NOTIFICATIONCONDITION* condition) {
    RegistryWatch watch;
    watch.kind = WatchKind::App;
    watch.msg = msg;
    if (name == nullptr || !ReadText(name, kMaxInputChars, &watch.name) || watch.name.empty()) return E_INVALIDARG;
    // Class and title are given together or not at all; either may still be an empty text.
    if ((windowClass == nullptr) != (windowTitle == nullptr)) return E_INVALIDARG;
    watch.hasWindow = windowClass != nullptr;
    if (!ReadText(windowClass, kMaxInputChars, &watch.windowClass) ||
        !ReadText(windowTitle, kMaxInputChars, &watch.windowTitle))
        return E_INVALIDARG;
    std::u16string appText;
    if (!ReadText(app, kMaxInputChars, &appText)) return E_INVALIDARG;
    watch.appPath = ProgramPath(appText);
    // With neither a program nor a window there would be nothing to deliver to.
    if (watch.appPath.empty() && !watch.hasWindow) return E_INVALIDARG;
    // The watch's name becomes the program's command line, by which the program can tell which
    // watch started it, unless the flag turns this off.
    if ((flags & RNAF_NONAMEONCMDLINE) == 0) watch.appCmdLine = watch.name;
    HRESULT hr = _PlaceWatch(pid, hKey, subKey, valueName, condition, &watch);
    if (FAILED(hr)) return hr;
    // A program watch belongs to no process: it outlives the one that placed it.
    watch.ownerPid = 0;
    // An earlier watch of the same name is replaced. This waits until the new one has passed its
    // checks, so a refused call leaves the old watch in place.
    _RemoveWatches([&](const RegistryWatch& w) { return w.kind == WatchKind::App && NamesEqual(w.name, watch.name); });
    m_watches.push_back(std::move(watch));
    return S_OK;
}

HRESULT Registry::NotifyWindow(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, HWND hWnd, UINT msg,
                               DWORD userData, const NOTIFICATIONCONDITION* condition, HREGNOTIFY* phNotify) {
    if (phNotify == nullptr) return E_INVALIDARG;
    *phNotify = nullptr;
    // Tested after phNotify is nulled, so the caller holds no old handle on this failure either.
    if (hWnd == nullptr) return E_INVALIDARG;
    RegistryWatch watch;
    watch.kind = WatchKind::Window;
    watch.hWnd = hWnd;
    watch.msg = msg;
    watch.userData = userData;
    return _AddHandleWatch(pid, hKey, subKey, valueName, condition, std::move(watch), phNotify);
}

HRESULT Registry::NotifyCallback(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName,
                                 REGISTRYNOTIFYCALLBACK callback, DWORD userData,
                                 const NOTIFICATIONCONDITION* condition, HREGNOTIFY* phNotify) {
    if (phNotify == nullptr) return E_INVALIDARG;
    *phNotify = nullptr;
    if (callback == nullptr) return E_INVALIDARG;
    RegistryWatch watch;
    watch.kind = WatchKind::Callback;
    watch.callback = callback;
    // Handed back to the callback as it is. The process the callback runs in is the ownerPid that
    // _PlaceWatch sets.
    watch.userData = userData;
    return _AddHandleWatch(pid, hKey, subKey, valueName, condition, std::move(watch), phNotify);
}

// Common end of NotifyWindow and NotifyCallback, whose watches are closed by handle and not by
// name.
HRESULT Registry::_AddHandleWatch(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName,
                                  const NOTIFICATIONCONDITION* condition, RegistryWatch watch,
                                  HREGNOTIFY* phNotify) {
    HRESULT hr = _PlaceWatch(pid, hKey, subKey, valueName, condition, &watch);
    if (FAILED(hr)) return hr;
    // Taken after _PlaceWatch has succeeded, so refused calls use up no handle.
    watch.handle = _NewNotifyHandle();
    if (watch.handle == nullptr) return E_OUTOFMEMORY;
    *phNotify = watch.handle;
    m_watches.push_back(std::move(watch));
    return S_OK;
}

// Takes no pid: a program watch has no owner, so any process may stop it by its name.
HRESULT Registry::StopNotification(LPCWSTR name) {
    std::u16string text;
    if (name == nullptr || !ReadText(name, kMaxInputChars, &text)) return E_INVALIDARG;
    size_t removed =
        _RemoveWatches([&](const RegistryWatch& w) { return w.kind == WatchKind::App && NamesEqual(w.name, text); });
    return removed != 0 ? S_OK : FromWin32(ERROR_NOT_FOUND);
}

HRESULT Registry::CloseNotification(DWORD pid, HREGNOTIFY hNotify) {
    if (hNotify == nullptr) return E_INVALIDARG;
    size_t removed = _RemoveWatches([&](const RegistryWatch& w) {
        // Only the process that placed the watch may close it. Program watches are left out, as
        // they are known by name and not by handle.
        return w.kind != WatchKind::App && w.handle == hNotify && w.ownerPid == pid;
    });
    return removed != 0 ? S_OK : E_INVALIDARG;
}

// A missing key and a missing value look the same, a WatchedValue without exists set, so deleting
// the key affects a watch just as deleting the value does.
WatchedValue Registry::_Observe(const RegistryWatch& watch) const {
    WatchedValue seen;
    auto root = _Root(watch.root);
    auto key = root ? root->FindPath(watch.keyNames) : nullptr;
    const RegistryValue* value = key ? key->FindValue(watch.valueName) : nullptr;
    if (value != nullptr) {
        seen.exists = true;
        seen.type = value->type;
        seen.data = value->data;
    }
    return seen;
}

// Works in two passes: the first compares and collects, the second delivers. Delivering calls the
// host, which may lead to watches being placed or closed, and that would upset a loop still
// running over m_watches.
void Registry::_CheckWatches(HKEY root, const std::vector<std::u16string>& keyNames) {
    std::vector<Delivery> deliveries;
    for (RegistryWatch& watch : m_watches) {
        // Selects watches on the changed key or below it. A change at A reaches a watch on A\B,
        // which matters when A is deleted, but a change at A\B does not reach a watch on A.
        if (watch.root != root || !HasPrefix(watch.keyNames, keyNames)) continue;
        WatchedValue now = _Observe(watch);
        bool fires = watch.condition.Fires(watch.last, now);
        // Updated even when the condition does not fire, so the next change is compared with the
        // latest value and not with the last one reported. It must stay before the move of now
        // below.
        watch.last = now;
        if (!fires) continue;
        deliveries.push_back(Delivery{watch.kind, watch.ownerPid, watch.handle, watch.msg, watch.hasWindow,
                                      watch.windowClass, watch.windowTitle, watch.appPath, watch.appCmdLine,
                                      watch.hWnd, watch.userData, watch.callback, watch.open, std::move(now)});
    }
    for (const Delivery& delivery : deliveries) _Deliver(delivery);
}

// Sends one report by the means its watch chose. Message watches get the value as a number, and
// callbacks get its raw bytes.
void Registry::_Deliver(const Delivery& delivery) {
    DWORD dword = delivery.value.Dword();
    switch (delivery.kind) {
    case WatchKind::App:
        // The window comes first; the program is started only if there is no window to look for or
        // the host could not post to it.
        if (delivery.hasWindow &&
            m_host.PostToWindowByName(delivery.windowClass, delivery.windowTitle, delivery.msg, dword, 0))
            return;
        if (!delivery.appPath.empty()) m_host.StartProgram(delivery.appPath, delivery.appCmdLine);
        return;
    case WatchKind::Window:
        // The user data travels as the first message parameter and the value as the second,
        // whereas a program watch's window gets the value first.
        m_host.PostToWindow(delivery.hWnd, delivery.msg, delivery.userData, static_cast<LPARAM>(dword));
        return;
    case WatchKind::Callback: {
        // Copied into locals for the lambda to capture by value, since the delivery may be gone by
        // the time the thread runs.
        HREGNOTIFY handle = delivery.handle;
        REGISTRYNOTIFYCALLBACK callback = delivery.callback;
        DWORD userData = delivery.userData;
        std::shared_ptr<bool> open = delivery.open;
        std::vector<BYTE> data = delivery.value.data;
        m_host.RunCallbackThread(delivery.ownerPid, [this, open, handle, callback, userData, data]() {
            // Tested when the thread runs, not when it was requested, so a watch closed in between
            // stays silent. It must come before any use of this, which may no longer exist once
            // the flag is cleared.
            if (!*open) return;
            RaceAcquire(this);  // the callback sees the registration and the writes before it
            RaceProgramCall program;
            // Deleted and empty values arrive as a null pointer with size 0. The pointer is good
            // only during the call.
            callback(handle, userData, data.empty() ? nullptr : data.data(), static_cast<UINT>(data.size()));
        });
        return;
    }
    }
}

// ---- the controller -----------------------------------------------------------

bool Registry::ParseRootedPath(const std::u16string& text, HKEY* root, std::u16string* subKey) {
    // Short and long spellings lead to the same two roots, compared through NamesEqual.
    static const struct {
        const char16_t* name;
        HKEY root;
    } kRoots[] = {{u"HKCU", HKEY_CURRENT_USER},
                  {u"HKLM", HKEY_LOCAL_MACHINE},
                  {u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                  {u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}};
    size_t split = text.find(u'\\');
    // Without a backslash split is npos and the whole text is taken as the root name.
    std::u16string_view rootName = std::u16string_view(text).substr(0, split);
    for (const auto& candidate : kRoots) {
        if (!NamesEqual(rootName, candidate.name)) continue;
        // In HKLM\Software\A the split is at 4 and the rest is Software\A. HKLM alone gives an
        // empty rest, which means the root itself.
        std::u16string rest = split == std::u16string::npos ? std::u16string() : text.substr(split + 1);
        std::vector<std::u16string> names;
        // Splits just to validate; the names are dropped and the path is returned as text. The
        // outputs are set after this, so a failure leaves them unchanged.
        if (SplitKeyPath(rest, &names) != ERROR_SUCCESS) return false;
        *root = candidate.root;
        *subKey = rest;
        return true;
    }
    return false;
}

// The controller's way in: no handle is needed and missing keys are created. Passing pid 0 to
// _WriteValue suppresses the event, but watches still fire as they do for a program's write.
LONG Registry::SetValue(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD type,
                        const std::vector<BYTE>& data) {
    auto rootKey = _Root(root);
    if (!rootKey) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> names;
    LONG error = SplitKeyPath(subKey, &names);
    if (error != ERROR_SUCCESS) return error;
    // As in _SetValue, the limits are checked before any key is created.
    if (name.size() > kMaxValueNameChars || data.size() > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
    bool created = false;
    auto key = rootKey->CreatePath(names, &created);
    if (!key) return ERROR_INVALID_PARAMETER;
    if (created) ++m_changes;
    return _WriteValue(0, *key, name, type, data.data(), data.size());
}

LONG Registry::DeleteValue(HKEY root, const std::u16string& subKey, const std::u16string& name) {
    auto rootKey = _Root(root);
    if (!rootKey) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> names;
    LONG error = SplitKeyPath(subKey, &names);
    if (error != ERROR_SUCCESS) return error;
    // Looks the key up without creating it; a missing key and a missing value give the same error.
    auto key = rootKey->FindPath(names);
    if (!key) return ERROR_FILE_NOT_FOUND;
    return _RemoveValue(0, *key, name);
}

LONG Registry::DeleteKey(HKEY root, const std::u16string& subKey) {
    auto rootKey = _Root(root);
    if (!rootKey) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> names;
    LONG error = SplitKeyPath(subKey, &names);
    if (error != ERROR_SUCCESS) return error;
    auto key = rootKey->FindPath(names);
    if (!key) return ERROR_FILE_NOT_FOUND;
    // No event is raised for pid 0, and _RemoveKey refuses if the key is a root.
    return _RemoveKey(0, *key);
}

// Appends one level only: the values first, then the subkeys, marked by a trailing backslash. The
// value with the empty name is shown as (default).
bool Registry::ShowKey(HKEY root, const std::u16string& subKey, std::vector<std::string>* lines) const {
    auto rootKey = _Root(root);
    std::vector<std::u16string> names;
    if (!rootKey || SplitKeyPath(subKey, &names) != ERROR_SUCCESS) return false;
    auto key = rootKey->FindPath(names);
    if (!key) return false;
    for (const RegistryValue& value : key->values()) {
        std::string shownName = value.name.empty() ? "(default)" : ToUtf8(value.name);
        lines->push_back("  " + shownName + " = " + FormatRegistryData(value.type, value.data));
    }
    for (const auto& subkey : key->subkeys()) lines->push_back("  " + ToUtf8(subkey->name()) + "\\");
    return true;
}

// Copies the data out, so the result stays good after later changes. Type and data may each be
// null, and on failure both are left untouched.
bool Registry::GetValue(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD* type,
                        std::vector<BYTE>* data) const {
    auto rootKey = _Root(root);
    std::vector<std::u16string> names;
    if (!rootKey || SplitKeyPath(subKey, &names) != ERROR_SUCCESS) return false;
    auto key = rootKey->FindPath(names);
    const RegistryValue* value = key ? key->FindValue(name) : nullptr;
    if (value == nullptr) return false;
    if (type != nullptr) *type = value->type;
    if (data != nullptr) *data = value->data;
    return true;
}

// Drops the handles and the watches the process owned, which also stops its callbacks that have
// not started. Program watches stay, so they can still start a program after the one that placed
// them has ended.
void Registry::OnProcessEnd(DWORD pid) {
    std::erase_if(m_openKeys, [&](const auto& entry) { return entry.second.pid == pid; });
    _RemoveWatches([&](const RegistryWatch& w) { return w.kind != WatchKind::App && w.ownerPid == pid; });
}

}  // namespace handset

namespace handset {

LONG Registry::SetDword(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD value) {
    return SetValue(root, subKey, name, REG_DWORD, DwordData(value));
}

// Stores the text as REG_SZ through SetValue, so the same limits, key creation and watches apply.
LONG Registry::SetString(HKEY root, const std::u16string& subKey, const std::u16string& name,
                         std::u16string_view text) {
    return SetValue(root, subKey, name, REG_SZ, StringData(text));
}

bool Registry::GetDword(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD* value) const {
    DWORD type = 0;
    std::vector<BYTE> data;
    // The order of the tests matters: type and data hold something once GetValue succeeds, and
    // value is not touched unless the type is REG_DWORD.
    return GetValue(root, subKey, name, &type, &data) && type == REG_DWORD && DwordFromData(data, value);
}

}  // namespace handset
