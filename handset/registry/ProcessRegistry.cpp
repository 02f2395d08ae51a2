/*
 * Answers registry calls made for a given process id. Each call turns a key handle, and often a
 * subkey path, into a key of the shared RegistryStore, checks the remaining arguments, then reads
 * the key or has the store do the write, removal or watch. The key calls return plain Win32 error
 * codes; the state values and watches return HRESULTs and translate the store's errors on the way
 * out. Apart from the store nothing is kept between calls, so handles, keys and watches all live
 * there. Lookups that may be followed by a change hold the key by shared pointer, while the quick
 * read path uses bare pointers into the tree.
 */
#include "registry/ProcessRegistry.h"

#include <algorithm>
#include <cstring>

#include "registry/RegistryData.h"
#include "registry/RegistryText.h"
#include "text/AsciiCase.h"

namespace handset {

namespace {

HRESULT FromWin32(LONG error) { return HRESULT_FROM_WIN32(error); }

// Copies a caller's text only after its length has been found within bounds; false when the scan
// fails or the text is longer than maxChars. A null pointer reads as empty text, so callers for
// which null is an error test for it themselves.
bool ReadText(LPCWSTR text, size_t maxChars, std::u16string* out) {
    size_t length = 0;
    if (!BoundedTextLength(text, &length) || length > maxChars) return false;
    out->assign(text == nullptr ? u"" : text, length);
    return true;
}

// One folded copy per name, in the same order, so that a watch's path compares without regard to
// ASCII letter case.
std::vector<std::u16string> FoldNames(const std::vector<std::u16string>& names) {
    std::vector<std::u16string> folded;
    folded.reserve(names.size());
    for (const auto& name : names) folded.push_back(FoldAsciiCase(name));
    return folded;
}

// The program a watch starts: the path without its double quotes (text after
// the closing quote is not part of it).
std::u16string ProgramPath(const std::u16string& app) {
    // For "\Windows\a.exe" -x in quotes as shown, the text between the quotes is returned and -x
    // is dropped. The text starts at index 1, so its length is close - 1: with "ab" the closing
    // quote is at 3 and two characters are taken. Without a closing quote everything after the
    // first one counts; a path that does not begin with a quote is returned whole.
    if (app.empty() || app[0] != u'"') return app;
    size_t close = app.find(u'"', 1);
    return app.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1);
}

// Matches the program watch of that name (program watches go by name).
auto ProgramWatchNamed(const std::u16string& name) {
    // The lambda refers to name instead of copying it, so it may be used only while that string is
    // alive and unmoved.
    return [&name](const RegistryWatch& w) { return w.kind == WatchKind::App && EqualsAsciiNoCase(w.name, name); };
}

}  // namespace

// ---- keys and handles ---------------------------------------------------------

LONG ProcessRegistry::_Resolve(DWORD pid, HKEY hKey, std::shared_ptr<RegistryKey>* key) const {
    // Takes shared ownership of the key behind the handle, so the key object stays alive until the
    // call is done even if the call removes it from the tree. On an error *key is left as it was.
    RegistryKey* found = nullptr;
    LONG error = m_store.ResolveHandle(pid, hKey, &found);
    if (error == ERROR_SUCCESS) *key = found->shared_from_this();
    return error;
}

// Walks down from the handle's key through bare pointers. The result holds no ownership and is
// good only until the tree changes, which is why only the read path uses it.
LONG ProcessRegistry::_FindKey(DWORD pid, HKEY hKey, LPCWSTR subKey, const RegistryKey** key) const {
    *key = nullptr;
    RegistryKey* found = nullptr;
    LONG error = m_store.ResolveHandle(pid, hKey, &found);
    if (error != ERROR_SUCCESS) return error;
    size_t length = 0;
    if (!BoundedTextLength(subKey, &length)) return ERROR_INVALID_PARAMETER;
    error = ForEachKeyName(std::u16string_view(subKey != nullptr ? subKey : u"", length),
                           [&found](std::u16string_view name) {
                               // After the first missing name found stays null, but the walk goes
                               // on, so an error in the rest of the path still wins over a missing
                               // key.
                               if (found != nullptr) found = found->Subkey(name);
                           });
    // A missing key is a success with a null *key; the caller decides when to report it.
    if (error == ERROR_SUCCESS) *key = found;
    return error;
}

LONG ProcessRegistry::_ResolvePath(DWORD pid, HKEY hKey, LPCWSTR subKey, std::shared_ptr<RegistryKey>* base,
                                   std::vector<std::u16string>* names) const {
    // The handle is judged before the path, so a bad handle is reported even when the path is bad
    // too. The names are split but not looked up: CreatePath can then make what is missing, and a
    // watch can name a key that is not there yet.
    LONG error = _Resolve(pid, hKey, base);
    if (error != ERROR_SUCCESS) return error;
    std::u16string path;
    if (!ReadText(subKey, kMaxInputChars, &path)) return ERROR_INVALID_PARAMETER;
    return SplitKeyPath(path, names);
}

LONG ProcessRegistry::_ExistingKey(DWORD pid, HKEY hKey, LPCWSTR subKey, std::shared_ptr<RegistryKey>* key) const {
    std::shared_ptr<RegistryKey> base;
    std::vector<std::u16string> names;
    LONG error = _ResolvePath(pid, hKey, subKey, &base, &names);
    if (error != ERROR_SUCCESS) return error;
    *key = base->FindPath(names);
    return *key ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// *phkResult is cleared before the lookup, so after a failed open the caller does not hold an old
// handle value.
LONG ProcessRegistry::OpenKeyEx(DWORD pid, HKEY hKey, LPCWSTR subKey, HKEY* phkResult) {
    if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::shared_ptr<RegistryKey> key;
    LONG error = _ExistingKey(pid, hKey, subKey, &key);
    return error != ERROR_SUCCESS ? error : m_store.OpenHandle(pid, std::move(key), phkResult);
}

LONG ProcessRegistry::CreateKeyEx(DWORD pid, HKEY hKey, LPCWSTR subKey, HKEY* phkResult, DWORD* disposition) {
    if (phkResult == nullptr || subKey == nullptr) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::shared_ptr<RegistryKey> base;
    std::vector<std::u16string> names;
    LONG error = _ResolvePath(pid, hKey, subKey, &base, &names);
    if (error != ERROR_SUCCESS) return error;
    // Asked before CreatePath, because a call that has no handle to give back must not leave new
    // keys in the tree.
    if (!m_store.HandlesLeft()) return ERROR_NOT_ENOUGH_MEMORY;
    bool created = false;
    auto key = m_store.CreatePath(*base, names, &created);
    if (!key) return ERROR_INVALID_PARAMETER;
    if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return m_store.OpenHandle(pid, std::move(key), phkResult);
}

// A null data asks for the size alone, and with cbData null too the call only tests that the value
// exists. The type is filled in even when the buffer turns out too small.
LONG ProcessRegistry::QueryValueEx(DWORD pid, HKEY hKey, LPCWSTR valueName, DWORD* type, BYTE* data, DWORD* cbData) {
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
    if (data == nullptr) {
        if (cbData != nullptr) *cbData = size;
        return ERROR_SUCCESS;
    }
    // The needed size is reported and nothing is copied: for an 8-byte value and *cbData of 4,
    // *cbData becomes 8 and data stays untouched.
    if (*cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    // An empty vector may give a null data(), which memcpy must not be handed even for zero bytes.
    if (size != 0) std::memcpy(data, value->data.data(), size);
    *cbData = size;
    return ERROR_SUCCESS;
}

// Writes to the key of an open handle and creates no key, unlike SetDWORD and SetString, which
// take a path. Null data is accepted only for a value of zero bytes.
LONG ProcessRegistry::SetValueEx(DWORD pid, HKEY hKey, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD cbData) {
    if ((data == nullptr && cbData != 0) || cbData > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<RegistryKey> key;
    LONG error = _Resolve(pid, hKey, &key);
    if (error != ERROR_SUCCESS) return error;
    std::u16string name;
    if (!ReadText(valueName, kMaxValueNameChars, &name)) return ERROR_INVALID_PARAMETER;
    return m_store.WriteValue(pid, *key, name, type, data, cbData);
}

LONG ProcessRegistry::DeleteKeyEx(DWORD pid, HKEY hKey, LPCWSTR subKey) {
    // _ExistingKey would read null as the key of hKey itself, so without this test a null path
    // would delete that key and all below it. Only an explicit "" may ask for that.
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<RegistryKey> key;
    LONG error = _ExistingKey(pid, hKey, subKey, &key);
    return error != ERROR_SUCCESS ? error : m_store.RemoveKey(pid, *key);
}

LONG ProcessRegistry::DeleteValueEx(DWORD pid, HKEY hKey, LPCWSTR valueName) {
    std::shared_ptr<RegistryKey> key;
    LONG error = _Resolve(pid, hKey, &key);
    if (error != ERROR_SUCCESS) return error;
    std::u16string name;
    if (!ReadText(valueName, kMaxValueNameChars, &name)) return ERROR_INVALID_PARAMETER;
    return m_store.RemoveValue(pid, *key, name);
}

// The index is looked up afresh on each call and no cursor is kept. A caller counts up from 0
// until ERROR_NO_MORE_ITEMS; adding or removing subkeys in between can shift what an index names.
LONG ProcessRegistry::EnumKeyEx(DWORD pid, HKEY hKey, DWORD index, LPWSTR name, DWORD* cchName, LPWSTR keyClass,
                                DWORD* cchClass, FILETIME* lastWriteTime) {
    if (name == nullptr || cchName == nullptr || (keyClass != nullptr && cchClass == nullptr))
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<RegistryKey> key;
    LONG error = _Resolve(pid, hKey, &key);
    if (error != ERROR_SUCCESS) return error;
    if (index >= key->subkeys().size()) return ERROR_NO_MORE_ITEMS;
    const std::u16string& subkeyName = key->subkeys()[index]->name();
    // On entry *cchName counts the terminating NUL, on return it does not: "Clock" needs at least
    // 6 and gives back 5. When the buffer is too small *cchName keeps the caller's number.
    if (*cchName < subkeyName.size() + 1) return ERROR_MORE_DATA;
    std::copy(subkeyName.begin(), subkeyName.end(), name);
    name[subkeyName.size()] = 0;
    *cchName = static_cast<DWORD>(subkeyName.size());
    if (keyClass != nullptr) {
        // The class is reported as empty. The terminator is written only if the buffer has room
        // for one character.
        if (*cchClass > 0) keyClass[0] = 0;
        *cchClass = 0;
    }
    if (lastWriteTime != nullptr) *lastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

// Only the handle is checked; the resolved key is dropped, and the result is that of the check.
LONG ProcessRegistry::FlushKey(DWORD pid, HKEY hKey) {
    std::shared_ptr<RegistryKey> key;
    return _Resolve(pid, hKey, &key);
}

LONG ProcessRegistry::CloseKey(DWORD pid, HKEY hKey) { return m_store.CloseHandle(pid, hKey); }

// ---- state values -------------------------------------------------------------

HRESULT ProcessRegistry::_GetValue(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName,
                                   const RegistryValue** value) {
    *value = nullptr;
    // The value handed back points into the tree, so callers must finish reading it before
    // anything is written.
    const RegistryKey* key = nullptr;
    LONG error = _FindKey(pid, hKey, subKey, &key);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    size_t nameLength = 0;
    // Tested before the missing key is reported, so a name that is too long gives E_INVALIDARG
    // whether or not the key exists.
    if (!BoundedTextLength(valueName, &nameLength) || nameLength > kMaxValueNameChars) return E_INVALIDARG;
    if (key == nullptr) return FromWin32(ERROR_FILE_NOT_FOUND);
    *value = key->FindValue(std::u16string_view(valueName != nullptr ? valueName : u"", nameLength));
    return *value == nullptr ? FromWin32(ERROR_FILE_NOT_FOUND) : S_OK;
}

HRESULT ProcessRegistry::_SetValue(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, DWORD type,
                                   const BYTE* data, size_t size) {
    std::shared_ptr<RegistryKey> base;
    std::vector<std::u16string> names;
    LONG error = _ResolvePath(pid, hKey, subKey, &base, &names);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    std::u16string name;
    // Name and size are checked before CreatePath, so a write refused for either leaves no newly
    // made keys behind.
    if (!ReadText(valueName, kMaxValueNameChars, &name) || size > kMaxValueBytes) return E_INVALIDARG;
    bool created = false;
    auto key = m_store.CreatePath(*base, names, &created);
    if (!key) return E_INVALIDARG;
    // ERROR_SUCCESS comes out of the conversion as S_OK, so success needs no case of its own.
    return FromWin32(m_store.WriteValue(pid, *key, name, type, data, size));
}

HRESULT ProcessRegistry::GetDWORD(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, DWORD* data) {
    if (data == nullptr) return E_INVALIDARG;
    const RegistryValue* value = nullptr;
    HRESULT hr = _GetValue(pid, hKey, subKey, valueName, &value);
    if (FAILED(hr)) return hr;
    // The type alone proves nothing about the length, since SetValueEx stores whatever bytes it is
    // given under any type. The size test keeps the copy of 4 bytes inside the data.
    if (value->type != REG_DWORD || value->data.size() != 4) return FromWin32(ERROR_INVALID_DATA);
    std::memcpy(data, value->data.data(), 4);
    return S_OK;
}

HRESULT ProcessRegistry::GetString(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, LPWSTR data, UINT cchData) {
    if (data == nullptr || cchData == 0) return E_INVALIDARG;
    // Terminated before the lookup, so each later error return leaves the caller an empty string.
    data[0] = 0;
    const RegistryValue* value = nullptr;
    HRESULT hr = _GetValue(pid, hKey, subKey, valueName, &value);
    if (FAILED(hr)) return hr;
    if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) return FromWin32(ERROR_INVALID_DATA);
    std::u16string text = RegistryStringText(value->data);
    // Strictly less, because the NUL needs a place too. With cchData 4, "abc" fits; "abcd" is cut
    // to "abc" and reported as ERROR_INSUFFICIENT_BUFFER.
    bool fits = text.size() < cchData;
    size_t length = fits ? text.size() : cchData - 1;
    std::copy(text.begin(), text.begin() + length, data);
    data[length] = 0;
    return fits ? S_OK : FromWin32(ERROR_INSUFFICIENT_BUFFER);
}

HRESULT ProcessRegistry::SetDWORD(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, DWORD data) {
    std::vector<BYTE> bytes = DwordData(data);
    return _SetValue(pid, hKey, subKey, valueName, REG_DWORD, bytes.data(), bytes.size());
}

HRESULT ProcessRegistry::SetString(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR data) {
    std::u16string text;
    if (data == nullptr || !ReadText(data, kMaxInputChars, &text)) return E_INVALIDARG;
    std::vector<BYTE> bytes;
    bytes.reserve((text.size() + 1) * 2);
    // Low byte first, then the two zero bytes of the NUL: "AB" is stored as 41 00 42 00 00 00.
    for (char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return _SetValue(pid, hKey, subKey, valueName, REG_SZ, bytes.data(), bytes.size());
}

// ---- watches ------------------------------------------------------------------

HRESULT ProcessRegistry::_PlaceWatch(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName,
                                     const NOTIFICATIONCONDITION* condition, RegistryWatch* watch) const {
    // Fills in what all kinds of watch share: condition, owner, place and starting state. Nothing
    // is added to the store here, so a failure needs no undoing.
    HRESULT hr = WatchCondition::FromPlatform(condition, &watch->condition);
    if (FAILED(hr)) return hr;
    std::shared_ptr<RegistryKey> base;
    std::vector<std::u16string> names;
    LONG error = _ResolvePath(pid, hKey, subKey, &base, &names);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    std::u16string name;
    if (!ReadText(valueName, kMaxValueNameChars, &name)) return E_INVALIDARG;
    // The watch keeps names counted from the root instead of the key or handle, so it does not
    // depend on either staying open. A handle on Software\Harnova with subKey Clock gives
    // Software, Harnova, Clock.
    std::vector<std::u16string> keyNames = base->PathNames();
    keyNames.insert(keyNames.end(), names.begin(), names.end());
    watch->ownerPid = pid;
    watch->root = base->root();
    watch->keyNames = FoldNames(keyNames);
    watch->valueName = FoldAsciiCase(name);
    // Comes last because the store can observe the watched place only once root, key names and
    // value name are set.
    watch->last = m_store.Observe(*watch);
    return S_OK;
}

HRESULT ProcessRegistry::NotifyApp(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR name, LPCWSTR app,
                                   LPCWSTR windowClass, LPCWSTR windowTitle, UINT msg, DWORD flags,
                                   const NOTIFICATIONCONDITION* condition) {
    RegistryWatch watch;
    watch.kind = WatchKind::App;
    watch.msg = msg;
    if (name == nullptr || !ReadText(name, kMaxInputChars, &watch.name) || watch.name.empty()) return E_INVALIDARG;
    if ((windowClass == nullptr) != (windowTitle == nullptr)) return E_INVALIDARG;
    // Class and title are both null or both given at this point, so testing one is enough.
    watch.hasWindow = windowClass != nullptr;
    if (!ReadText(windowClass, kMaxInputChars, &watch.windowClass) ||
        !ReadText(windowTitle, kMaxInputChars, &watch.windowTitle))
        return E_INVALIDARG;
    std::u16string appText;
    if (!ReadText(app, kMaxInputChars, &appText)) return E_INVALIDARG;
    watch.appPath = ProgramPath(appText);
    // A watch needs something to act on: an empty program path is accepted only when there is a
    // window to tell.
    if (watch.appPath.empty() && !watch.hasWindow) return E_INVALIDARG;
    if ((flags & RNAF_NONAMEONCMDLINE) == 0) watch.appCmdLine = watch.name;
    // Writes the caller's pid as the owner, so ownerPid can be cleared only afterwards.
    HRESULT hr = _PlaceWatch(pid, hKey, subKey, valueName, condition, &watch);
    if (FAILED(hr)) return hr;
    // A program watch belongs to no process: it outlives the one that placed it.
    watch.ownerPid = 0;
    // A new watch replaces the one of the same name in any ASCII letter case. It happens after the
    // last check, so a refused call leaves the old watch working, and before the move below, since
    // the predicate still refers to watch.name.
    m_store.RemoveWatches(ProgramWatchNamed(watch.name));
    m_store.AddWatch(std::move(watch));
    return S_OK;
}

HRESULT ProcessRegistry::NotifyWindow(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName, HWND hWnd, UINT msg,
                                      DWORD userData, const NOTIFICATIONCONDITION* condition, HREGNOTIFY* phNotify) {
    if (phNotify == nullptr) return E_INVALIDARG;
    *phNotify = nullptr;
    if (hWnd == nullptr) return E_INVALIDARG;
    RegistryWatch watch;
    watch.kind = WatchKind::Window;
    watch.hWnd = hWnd;
    watch.msg = msg;
    watch.userData = userData;
    // Only the fields particular to a window watch are set above; place, handle and storing are
    // the same as for a callback.
    return _AddHandleWatch(pid, hKey, subKey, valueName, condition, std::move(watch), phNotify);
}

HRESULT ProcessRegistry::NotifyCallback(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName,
                                        REGISTRYNOTIFYCALLBACK callback, DWORD userData,
                                        const NOTIFICATIONCONDITION* condition, HREGNOTIFY* phNotify) {
    if (phNotify == nullptr) return E_INVALIDARG;
    *phNotify = nullptr;
    if (callback == nullptr) return E_INVALIDARG;
    RegistryWatch watch;
    watch.kind = WatchKind::Callback;
    watch.callback = callback;
    watch.userData = userData;
    return _AddHandleWatch(pid, hKey, subKey, valueName, condition, std::move(watch), phNotify);
}

HRESULT ProcessRegistry::_AddHandleWatch(DWORD pid, HKEY hKey, LPCWSTR subKey, LPCWSTR valueName,
                                         const NOTIFICATIONCONDITION* condition, RegistryWatch watch,
                                         HREGNOTIFY* phNotify) {
    HRESULT hr = _PlaceWatch(pid, hKey, subKey, valueName, condition, &watch);
    if (FAILED(hr)) return hr;
    // A handle is drawn only after the watch has been placed, so a refused call uses none up.
    watch.handle = m_store.NewNotifyHandle();
    if (watch.handle == nullptr) return E_OUTOFMEMORY;
    *phNotify = watch.handle;
    m_store.AddWatch(std::move(watch));
    return S_OK;
}

// Takes no process id: program watches have no owner, so a process may stop one that another
// placed, by name alone.
HRESULT ProcessRegistry::StopNotification(LPCWSTR name) {
    std::u16string text;
    if (name == nullptr || !ReadText(name, kMaxInputChars, &text)) return E_INVALIDARG;
    size_t removed = m_store.RemoveWatches(ProgramWatchNamed(text));
    return removed != 0 ? S_OK : FromWin32(ERROR_NOT_FOUND);
}

HRESULT ProcessRegistry::CloseNotification(DWORD pid, HREGNOTIFY hNotify) {
    if (hNotify == nullptr) return E_INVALIDARG;
    size_t removed = m_store.RemoveWatches([&](const RegistryWatch& w) {
        // All three must hold: program watches go by name and are passed over here, and a handle
        // that belongs to another process is treated like an unknown one.
        return w.kind != WatchKind::App && w.handle == hNotify && w.ownerPid == pid;
    });
    return removed != 0 ? S_OK : E_INVALIDARG;
}

}  // namespace handset
