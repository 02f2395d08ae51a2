// State values: typed reads and writes returning HRESULTs, and the watches.
// Every process of the bridge has one watcher thread, which asks the desktop
// registry (RegNotifyChangeKeyValue, whole subtree of HKCU and HKLM) to say
// when anything changes and then looks at each watched value again:
//  - window and callback watches belong to the process that placed them;
//  - program watches (RegistryNotifyApp) belong to no process: they are kept
//    by name in the shim's store ("Watches"), with the value as last seen,
//    and whichever process sees a change first delivers it, under the store's
//    lock, so a change is delivered once and a watch outlives its placer.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "PhoneOutput.h"
#include "ProgramStart.h"
#include "RegistryPaths.h"
#include "ShimStore.h"
#include "StateWatcher.h"
#include "registry/RegistryWatch.h"

namespace {

HRESULT FromWin32(LONG error) { return HRESULT_FROM_WIN32(error); }

// Names "System" and "State" give "System\State"; no names give an empty string, which opens the
// root itself.
std::u16string JoinedNames(const bridge::KeyPath& path) {
    std::u16string text;
    for (const std::u16string& name : path.names) text += (text.empty() ? u"" : u"\\") + name;
    return text;
}

// Reads a value through a key opened just for this look. A missing key, a missing value and a
// failed read all come back without exists set, so a watch can notice a value appearing or going
// away.
handset::WatchedValue Observe(HKEY root, const std::u16string& subKey, const std::u16string& valueName) {
    handset::WatchedValue seen;
    HKEY key = nullptr;
    if (Win32_RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return seen;
    DWORD type = 0, size = 0;
    if (Win32_RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        seen.data.assign(size, 0);
        if (Win32_RegQueryValueExW(key, valueName.c_str(), nullptr, &type, seen.data.data(), &size) ==
            ERROR_SUCCESS) {
            seen.exists = true;
            seen.type = type;
            // The second query reports what it really wrote, which may be less than the first one
            // announced.
            seen.data.resize(size);
        } else {
            seen.data.clear();
        }
    }
    Win32_RegCloseKey(key);
    return seen;
}

// ---- watches of this process ------------------------------------------------------

struct HandleWatch {
    handset::WatchKind kind;
    HREGNOTIFY handle;
    // The root and path replace the caller's hKey, which is not kept; each check opens the key
    // again from these.
    HKEY root;
    std::u16string subKey;
    std::u16string valueName;
    handset::WatchCondition condition;
    // The value at the previous check, against which the next one is compared.
    handset::WatchedValue last;
    // hWnd and msg are used by window watches, callback by callback watches; userData goes with
    // both.
    HWND hWnd;
    UINT msg;
    DWORD userData;
    REGISTRYNOTIFYCALLBACK callback;
};

// Guards both the list and g_nextNotifyHandle.
std::mutex g_watchesMutex;
std::vector<HandleWatch>& Watches() {
    static std::vector<HandleWatch> watches;
    return watches;
}
// Handles count up by 4 in this process: 0x00b00004, then 0x00b00008. They mean nothing to another
// process, unlike the names of program watches.
ULONG_PTR g_nextNotifyHandle = 0x00b00004u;

// A window gets the user data in wParam and the value as a DWORD in lParam, and posting does not
// wait for it. A callback runs on the watcher thread, and its data pointer belongs to the caller's
// copy, so it holds only during the call. Empty data is passed as nullptr with size 0.
void Deliver(const HandleWatch& watch, const handset::WatchedValue& now) {
    const DWORD dword = now.Dword();
    if (watch.kind == handset::WatchKind::Window) {
        Win32_PostMessageW(watch.hWnd, watch.msg, watch.userData, static_cast<LPARAM>(dword));
    } else if (watch.callback != nullptr) {
        watch.callback(watch.handle, watch.userData, now.data.empty() ? nullptr : now.data.data(),
                       static_cast<UINT>(now.data.size()));
    }
}

void CheckHandleWatches() {
    // Holds copies of the watches, since the list may grow, shrink or move once the lock is
    // released.
    std::vector<std::pair<HandleWatch, handset::WatchedValue>> due;
    {
        std::lock_guard<std::mutex> hold(g_watchesMutex);
        for (HandleWatch& watch : Watches()) {
            handset::WatchedValue now = Observe(watch.root, watch.subKey, watch.valueName);
            const bool fires = watch.condition.Fires(watch.last, now);
            // Updated even when the condition does not fire, so the next comparison starts from
            // the latest value. It must come before the move below, which empties now.
            watch.last = now;
            if (fires) due.emplace_back(watch, std::move(now));
        }
    }
    // Outside the lock: a callback may place or close watches itself.
    for (const auto& [watch, now] : due) Deliver(watch, now);
}

// ---- program watches, in the shim's store -------------------------------------------

#define QV_WATCHES u"Watches"

// Stored as raw bytes and read by every process of the bridge, so the layout is a shared format. A
// record of another size is not decoded, and its watch is checked with a default WatchCondition.
struct StoredCondition {
    DWORD comparison, mask, target;
};

// Packs a value for "Last": four bytes for exists, four for the type, then the data. A REG_DWORD
// (type 4) holding 1 becomes 01 00 00 00, 04 00 00 00, 01 00 00 00. Keeping exists apart lets a
// missing value differ from an empty one.
std::vector<BYTE> LastBytes(const handset::WatchedValue& value) {
    std::vector<BYTE> bytes;
    bytes.reserve(8 + value.data.size());
    for (DWORD word : {static_cast<DWORD>(value.exists ? 1 : 0), value.type})
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<BYTE>(word >> shift));
    bytes.insert(bytes.end(), value.data.begin(), value.data.end());
    return bytes;
}

handset::WatchedValue LastValue(const std::vector<BYTE>& bytes) {
    handset::WatchedValue value;
    // Without the full 8-byte header, which is also the case when "Last" could not be read, the
    // value counts as a default one.
    if (bytes.size() < 8) return value;
    DWORD exists = 0;
    std::memcpy(&exists, bytes.data(), 4);
    std::memcpy(&value.type, bytes.data() + 4, 4);
    value.exists = exists != 0;
    value.data.assign(bytes.begin() + 8, bytes.end());
    return value;
}

// Goes through the stored watches under the store's lock from the first read to the last delivery.
// The process that gets the lock first writes the new "Last", and the next one compares against
// that.
void CheckAppWatches() {
    bridge::CShimLock lock;
    HKEY watches = bridge::OpenShimKey(QV_WATCHES);
    if (watches == nullptr) return;
    for (const std::u16string& name : bridge::SubkeyNames(watches)) {
        HKEY watch = bridge::OpenShimKey(std::u16string(QV_WATCHES u"\\") + name);
        if (watch == nullptr) continue;
        uint64_t root = 0, msg = 0;
        std::u16string subKey, valueName, windowClass, windowTitle, app, cmdLine;
        std::vector<BYTE> condition, last;
        bridge::ReadQword(watch, u"Root", &root);
        bridge::ReadQword(watch, u"Msg", &msg);
        bridge::ReadText(watch, u"SubKey", &subKey);
        bridge::ReadText(watch, u"Value", &valueName);
        // Class and title are stored together or not at all, so one without the other does not
        // count as a window.
        const bool hasWindow = bridge::ReadText(watch, u"Class", &windowClass) &&
                               bridge::ReadText(watch, u"Title", &windowTitle);
        bridge::ReadText(watch, u"App", &app);
        bridge::ReadText(watch, u"CmdLine", &cmdLine);
        bridge::ReadBytes(watch, u"Condition", &condition);
        bridge::ReadBytes(watch, u"Last", &last);
        handset::WatchCondition when;
        if (condition.size() == sizeof(StoredCondition)) {
            StoredCondition stored{};
            std::memcpy(&stored, condition.data(), sizeof stored);
            when.comparison = static_cast<REG_COMPARISONTYPE>(stored.comparison);
            when.mask = stored.mask;
            when.target = stored.target;
        }
        // The root was stored as a number by whichever process placed the watch. That works for
        // handle values that mean the same everywhere, as HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE
        // do.
        const handset::WatchedValue now =
            Observe(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(root)), subKey, valueName);
        const bool fires = when.Fires(LastValue(last), now);
        // Only a change is written: the write itself would wake every watcher again.
        const std::vector<BYTE> nowBytes = LastBytes(now);
        if (nowBytes != last) bridge::WriteBytes(watch, u"Last", nowBytes.data(), static_cast<DWORD>(nowBytes.size()));
        Win32_RegCloseKey(watch);
        if (!fires) continue;
        // The window is tried first, looked up anew each time because it may have been closed or
        // recreated. The program is started only when no window is found or the post fails. The
        // value travels in wParam here, not in lParam as for the window watches of a process.
        HWND hWnd = hasWindow ? Win32_FindWindowW(windowClass.c_str(), windowTitle.c_str()) : nullptr;
        if (hWnd != nullptr && Win32_PostMessageW(hWnd, static_cast<UINT>(msg), now.Dword(), 0)) continue;
        if (!app.empty()) bridge::StartProgram(app.c_str(), cmdLine.c_str(), nullptr);
    }
    Win32_RegCloseKey(watches);
}

// The program's path from RegistryNotifyApp's pszApp: quoted or up to a blank.
std::u16string ProgramPath(const std::u16string& app) {
    // With an opening quote the path runs to the closing one, or to the end if there is none: "\My
    // Apps\a.exe" -x gives \My Apps\a.exe. In a quoted "ab" the closing quote is at 3, so 3 - 1 =
    // 2 characters are taken from position 1.
    if (!app.empty() && app[0] == u'"') {
        const size_t end = app.find(u'"', 1);
        return app.substr(1, end == std::u16string::npos ? std::u16string::npos : end - 1);
    }
    // Without a blank, find returns npos and the whole text is the path.
    return app.substr(0, app.find(u' '));
}

// ---- the watcher thread ---------------------------------------------------------------

void WatchForever() {
    // Auto-reset events: the wait that sees one signalled also clears it for the next round.
    HANDLE events[2] = {Win32_CreateEventW(nullptr, FALSE, FALSE, nullptr),
                        Win32_CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    const HKEY roots[2] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    for (;;) {
        // A registration reports one change and is then spent, so it is renewed each round. It is
        // renewed before the checks: a change made while they run sets the event and the wait
        // returns at once. Renewed after them, a change in between would go unseen until the next
        // one.
        for (int i = 0; i < 2; ++i)
            Win32_RegNotifyChangeKeyValue(roots[i], TRUE, QV_REG_NOTIFY_CHANGE_NAME | QV_REG_NOTIFY_CHANGE_LAST_SET,
                                          events[i], TRUE);
        // The first pass runs before any wait, so program watches whose value changed while no
        // process was looking are caught at start.
        CheckHandleWatches();
        CheckAppWatches();
        Win32_WaitForMultipleObjects(2, events, FALSE, INFINITE);
    }
}

}  // namespace

namespace bridge {

// May be called for every new watch: only the first call in a process starts the thread, which
// then runs until the process ends.
void StartStateWatcher() {
    static std::once_flag once;
    std::call_once(once, [] { std::thread(WatchForever).detach(); });
}

}  // namespace bridge

// Reads into a local first, so *pdwData keeps its old content on every failure.
HRESULT WINAPI RegistryGetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD* pdwData) {
    if (pdwData == nullptr) return E_INVALIDARG;
    HKEY key = nullptr;
    LONG error = Win32_RegOpenKeyExW(hKey, pszSubKey != nullptr ? pszSubKey : u"", 0, KEY_QUERY_VALUE, &key);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    DWORD type = 0, data = 0, size = sizeof data;
    error = Win32_RegQueryValueExW(key, pszValueName, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    Win32_RegCloseKey(key);
    // A value longer than 4 bytes fails with ERROR_MORE_DATA because of the buffer's size. To the
    // caller that is the same mistake as a wrong type, so both become ERROR_INVALID_DATA.
    if (error == ERROR_MORE_DATA || (error == ERROR_SUCCESS && (type != REG_DWORD || size != 4)))
        return FromWin32(ERROR_INVALID_DATA);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    *pdwData = data;
    return S_OK;
}

HRESULT WINAPI RegistryGetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPWSTR pszData,
                                 UINT cchData) {
    if (pszData == nullptr || cchData == 0) return E_INVALIDARG;
    // From here on, a failing call leaves an empty string rather than the buffer's old content.
    pszData[0] = 0;
    HKEY key = nullptr;
    LONG error = Win32_RegOpenKeyExW(hKey, pszSubKey != nullptr ? pszSubKey : u"", 0, KEY_QUERY_VALUE, &key);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    DWORD type = 0, size = 0;
    std::vector<BYTE> data;
    error = Win32_RegQueryValueExW(key, pszValueName, nullptr, &type, nullptr, &size);
    if (error == ERROR_SUCCESS) {
        data.assign(size, 0);
        error = Win32_RegQueryValueExW(key, pszValueName, nullptr, &type, data.data(), &size);
    }
    Win32_RegCloseKey(key);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    if (type != REG_SZ && type != REG_EXPAND_SZ) return FromWin32(ERROR_INVALID_DATA);
    std::u16string text(reinterpret_cast<const char16_t*>(data.data()), size / 2);
    // Registry text may be stored with one terminator, several or none; the text ends at the first
    // one, or at the end of the data.
    text = text.substr(0, text.find(u'\0'));
    // Strictly less, to leave room for the terminator. With cchData 5, "Phon" fits, while "Phone"
    // is cut to "Phon" and reported as ERROR_INSUFFICIENT_BUFFER.
    const bool fits = text.size() < cchData;
    const size_t length = fits ? text.size() : cchData - 1;
    std::copy(text.begin(), text.begin() + length, pszData);
    pszData[length] = 0;
    return fits ? S_OK : FromWin32(ERROR_INSUFFICIENT_BUFFER);
}

namespace {

// The common path of the two setters. The full path is worked out first because PrintWrite needs
// it, and a key that has none is refused before anything is created. Missing keys on the way are
// created, and only a write that succeeded is printed.
HRESULT SetStateValue(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD type, const BYTE* data, DWORD size) {
    bridge::KeyPath path;
    if (!bridge::PathOf(hKey, pszSubKey, &path)) return FromWin32(ERROR_INVALID_HANDLE);
    HKEY key = nullptr;
    LONG error = Win32_RegCreateKeyExW(hKey, pszSubKey != nullptr ? pszSubKey : u"", 0, nullptr, 0, KEY_SET_VALUE,
                                       nullptr, &key, nullptr);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    error = Win32_RegSetValueExW(key, pszValueName, 0, type, data, size);
    Win32_RegCloseKey(key);
    if (error == ERROR_SUCCESS) bridge::PrintWrite(path, pszValueName, type, data, size);
    // ERROR_SUCCESS converts to S_OK, so one return serves both outcomes.
    return FromWin32(error);
}

}  // namespace

HRESULT WINAPI RegistrySetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD dwData) {
    return SetStateValue(hKey, pszSubKey, pszValueName, REG_DWORD, reinterpret_cast<const BYTE*>(&dwData), 4);
}

HRESULT WINAPI RegistrySetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszData) {
    if (pszData == nullptr) return E_INVALIDARG;
    // The stored size includes the terminator: "on" is (2 + 1) * 2 = 6 bytes.
    return SetStateValue(hKey, pszSubKey, pszValueName, REG_SZ, reinterpret_cast<const BYTE*>(pszData),
                         static_cast<DWORD>((WideLength(pszData) + 1) * sizeof(WCHAR)));
}

// Places a watch that outlives this process, under pszName. All arguments are checked before the
// store is touched, so a call refused for them leaves an earlier watch of that name as it was.
HRESULT WINAPI RegistryNotifyApp(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszName,
                                 LPCWSTR pszApp, LPCWSTR pszClass, LPCWSTR pszWindow, UINT msg, DWORD dwFlags,
                                 NOTIFICATIONCONDITION* pCondition) {
    // The name becomes the watch's key, so it cannot be empty; a window is given by class and
    // title together or not at all.
    if (pszName == nullptr || pszName[0] == 0 || (pszClass == nullptr) != (pszWindow == nullptr)) return E_INVALIDARG;
    const std::u16string app = ProgramPath(pszApp != nullptr ? pszApp : u"");
    // There must be something to deliver to: a program, a window or both.
    if (app.empty() && pszClass == nullptr) return E_INVALIDARG;
    handset::WatchCondition when;
    HRESULT hr = handset::WatchCondition::FromPlatform(pCondition, &when);
    if (FAILED(hr)) return hr;
    bridge::KeyPath path;
    if (!bridge::PathOf(hKey, pszSubKey, &path)) return FromWin32(ERROR_INVALID_HANDLE);
    const std::u16string subKey = JoinedNames(path);
    const std::u16string valueName = pszValueName != nullptr ? pszValueName : u"";
    {
        // Held from the deletion to the last write, so that CheckAppWatches in another process
        // never meets a half-written watch.
        bridge::CShimLock lock;
        HKEY watches = bridge::OpenShimKey(QV_WATCHES);
        if (watches == nullptr) return E_FAIL;
        // The old record goes completely. Otherwise a Class and Title left from it would give a
        // watch without a window the former one's.
        bridge::DeleteTree(watches, pszName);
        Win32_RegCloseKey(watches);
        HKEY watch = bridge::OpenShimKey(std::u16string(QV_WATCHES u"\\") + pszName);
        if (watch == nullptr) return E_FAIL;
        bridge::WriteQword(watch, u"Root", reinterpret_cast<ULONG_PTR>(path.root));
        bridge::WriteQword(watch, u"Msg", msg);
        bridge::WriteText(watch, u"SubKey", subKey);
        bridge::WriteText(watch, u"Value", valueName);
        if (pszClass != nullptr) {
            bridge::WriteText(watch, u"Class", pszClass);
            bridge::WriteText(watch, u"Title", pszWindow);
        }
        bridge::WriteText(watch, u"App", app);
        // The program is told which watch fired by getting its name as the command line, unless
        // the flag asks for none.
        bridge::WriteText(watch, u"CmdLine", (dwFlags & RNAF_NONAMEONCMDLINE) != 0 ? u"" : pszName);
        const StoredCondition stored{static_cast<DWORD>(when.comparison), when.mask, when.target};
        bridge::WriteBytes(watch, u"Condition", &stored, sizeof stored);
        // The value as it is now becomes the baseline, so only later changes are compared.
        const std::vector<BYTE> last = LastBytes(Observe(path.root, subKey, valueName));
        bridge::WriteBytes(watch, u"Last", last.data(), static_cast<DWORD>(last.size()));
        Win32_RegCloseKey(watch);
    }
    bridge::StartStateWatcher();
    return S_OK;
}

namespace {

// Completes a watch whose caller filled in only the kind and the target: adds the condition, the
// place and the baseline value, then lists it under a new handle.
HRESULT AddHandleWatch(HandleWatch watch, HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName,
                       NOTIFICATIONCONDITION* pCondition, HREGNOTIFY* phNotify) {
    HRESULT hr = handset::WatchCondition::FromPlatform(pCondition, &watch.condition);
    if (FAILED(hr)) return hr;
    bridge::KeyPath path;
    if (!bridge::PathOf(hKey, pszSubKey, &path)) return FromWin32(ERROR_INVALID_HANDLE);
    watch.root = path.root;
    watch.subKey = JoinedNames(path);
    watch.valueName = pszValueName != nullptr ? pszValueName : u"";
    watch.last = Observe(watch.root, watch.subKey, watch.valueName);
    {
        std::lock_guard<std::mutex> hold(g_watchesMutex);
        // The handle reaches *phNotify before the lock is released. The watcher thread needs the
        // same lock to see the watch, so a callback cannot run before its placer's handle is set.
        watch.handle = reinterpret_cast<HREGNOTIFY>(g_nextNotifyHandle);
        g_nextNotifyHandle += 4;
        *phNotify = watch.handle;
        Watches().push_back(std::move(watch));
    }
    bridge::StartStateWatcher();
    return S_OK;
}

}  // namespace

HRESULT WINAPI RegistryNotifyWindow(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, HWND hWnd, UINT msg,
                                    DWORD dwUserData, NOTIFICATIONCONDITION* pCondition, HREGNOTIFY* phNotify) {
    if (phNotify == nullptr) return E_INVALIDARG;
    *phNotify = nullptr;
    if (hWnd == nullptr) return E_INVALIDARG;
    // The initializers follow the order of HandleWatch's fields, so a field added or moved there
    // must be matched here and in RegistryNotifyCallback. The empty ones are filled by
    // AddHandleWatch.
    HandleWatch watch{handset::WatchKind::Window, nullptr, nullptr, {}, {}, {}, {}, hWnd, msg, dwUserData, nullptr};
    return AddHandleWatch(std::move(watch), hKey, pszSubKey, pszValueName, pCondition, phNotify);
}

HRESULT WINAPI RegistryNotifyCallback(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName,
                                      REGISTRYNOTIFYCALLBACK pfnRegistryNotifyCallback, DWORD dwUserData,
                                      NOTIFICATIONCONDITION* pCondition, HREGNOTIFY* phNotify) {
    if (phNotify == nullptr) return E_INVALIDARG;
    *phNotify = nullptr;
    // Refused here because Deliver silently skips a null callback.
    if (pfnRegistryNotifyCallback == nullptr) return E_INVALIDARG;
    HandleWatch watch{handset::WatchKind::Callback, nullptr, nullptr, {}, {},       {}, {}, nullptr, 0,
                      dwUserData,                   pfnRegistryNotifyCallback};
    return AddHandleWatch(std::move(watch), hKey, pszSubKey, pszValueName, pCondition, phNotify);
}

HRESULT WINAPI RegistryStopNotification(LPCWSTR pszName) {
    if (pszName == nullptr) return E_INVALIDARG;
    bridge::CShimLock lock;
    HKEY watches = bridge::OpenShimKey(QV_WATCHES);
    HKEY watch = nullptr;
    // Opened with RegOpenKeyExW, not OpenShimKey, which would create the missing watch and so find
    // every name.
    const bool found = watches != nullptr &&
                       Win32_RegOpenKeyExW(watches, pszName, 0, KEY_QUERY_VALUE, &watch) == ERROR_SUCCESS;
    if (found) {
        Win32_RegCloseKey(watch);
        bridge::DeleteTree(watches, pszName);
    }
    if (watches != nullptr) Win32_RegCloseKey(watches);
    return found ? S_OK : FromWin32(ERROR_NOT_FOUND);
}

HRESULT WINAPI RegistryCloseNotification(HREGNOTIFY hNotify) {
    if (hNotify == nullptr) return E_INVALIDARG;
    // Deliver runs without this mutex, so a callback can close its own watch from inside the call.
    std::lock_guard<std::mutex> hold(g_watchesMutex);
    auto& watches = Watches();
    const auto it = std::find_if(watches.begin(), watches.end(),
                                 [hNotify](const HandleWatch& watch) { return watch.handle == hNotify; });
    if (it == watches.end()) return FromWin32(ERROR_INVALID_HANDLE);
    watches.erase(it);
    return S_OK;
}
