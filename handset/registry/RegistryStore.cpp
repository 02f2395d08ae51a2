/*
 * Carries out changes to the registry tree, hands out handles to its keys and tells watches when a
 * watched value changes. A write or delete follows one order: change the tree, count it, print an
 * event line if a process made it, then run _CheckWatches. That compares each affected watch with
 * what it last saw and passes those that fire to _Deliver, which reaches a window, a program or a
 * callback thread through the host. Handle numbers only climb, so a closed handle never comes to
 * name another key.
 */
#include "registry/RegistryStore.h"

#include "kernel/RaceAnnotations.h"
#include "registry/RegistryData.h"
#include "registry/RegistryText.h"
#include "text/AsciiCase.h"
#include "text/Utf.h"

namespace handset {

namespace {

// Key handles are 0x1000 + 4n and watch handles 0x40000000 + 4n, so neither
// meets the other nor the predefined roots at 0x80000000.
constexpr ULONG_PTR kFirstKeyHandle = 0x00001000;
constexpr ULONG_PTR kLastKeyHandle = 0x3FFFFFFC;
constexpr ULONG_PTR kFirstNotifyHandle = 0x40000000;
constexpr ULONG_PTR kLastNotifyHandle = 0x7FFFFFFC;

// Compares whole names: with prefix Software\A, the paths Software\A and Software\A\B match, while
// Software and Software\AB do not. An empty prefix, which stands for a root, matches every path.
bool HasPrefix(const std::vector<std::u16string>& names, const std::vector<std::u16string>& prefix) {
    if (prefix.size() > names.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!EqualsAsciiNoCase(names[i], prefix[i])) return false;
    return true;
}

}  // namespace

// One watch's report, taken out of the watch so that delivering it cannot be
// disturbed by a watch being placed or closed meanwhile.
struct RegistryStore::Delivery {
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
    // Shared with the watch, whose removal sets it to false, so a delivery already on its way can
    // tell that the watch is gone.
    std::shared_ptr<bool> open;
    WatchedValue value;
};

RegistryStore::RegistryStore(RegistryHost& host)
    : m_host(host),
      m_currentUser(std::make_shared<RegistryKey>(HKEY_CURRENT_USER, u"HKEY_CURRENT_USER", nullptr)),
      m_localMachine(std::make_shared<RegistryKey>(HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE", nullptr)),
      m_nextKeyHandle(kFirstKeyHandle),
      m_nextNotifyHandle(kFirstNotifyHandle) {}

RegistryStore::~RegistryStore() {
    // Clears every watch's open flag, so a callback thread that gets going later returns before it
    // uses this store.
    RemoveWatches([](const RegistryWatch&) { return true; });
}

std::shared_ptr<RegistryKey> RegistryStore::Root(HKEY hKey) const {
    if (hKey == HKEY_CURRENT_USER) return m_currentUser;
    if (hKey == HKEY_LOCAL_MACHINE) return m_localMachine;
    return nullptr;
}

// ---- changes ------------------------------------------------------------------

LONG RegistryStore::WriteValue(DWORD pid, RegistryKey& key, std::u16string_view name, DWORD type, const BYTE* data,
                               size_t size) {
    // False when the same type and bytes were already there: a process's write still prints its
    // event line, but nothing is counted and no watch is checked.
    bool changed = key.StoreValue(name, type, data, size);
    if (changed) ++m_changes;
    if (pid != 0) {
        // Looked up again so that the line shows the name in the case it was created with,
        // whatever case the caller used.
        const RegistryValue* value = key.FindValue(name);
        m_host.Event("write " + QuoteIfNeeded(FormatKeyPath(key.root(), key.PathNames())) + " " +
                     QuoteIfNeeded(ToUtf8(value->name)) + " " + FormatRegistryData(value->type, value->data));
    }
    if (changed) _CheckWatches(key.root(), key.PathNames());
    return ERROR_SUCCESS;
}

LONG RegistryStore::RemoveValue(DWORD pid, RegistryKey& key, std::u16string_view name) {
    const RegistryValue* value = key.FindValue(name);
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    // Copied now, because the removal destroys the entry that value points to.
    std::string shownName = ToUtf8(value->name);
    key.RemoveValue(name);
    ++m_changes;
    if (pid != 0)
        m_host.Event("delete " + QuoteIfNeeded(FormatKeyPath(key.root(), key.PathNames())) + " " +
                     QuoteIfNeeded(shownName));
    _CheckWatches(key.root(), key.PathNames());
    return ERROR_SUCCESS;
}

LONG RegistryStore::RemoveKey(DWORD pid, RegistryKey& key) {
    RegistryKey* parent = key.parent();
    if (parent == nullptr) return ERROR_ACCESS_DENIED;   // a root stays
    // Root and path are taken before the removal, which cuts the key's link to its parent and may
    // destroy the key itself.
    HKEY root = key.root();
    std::vector<std::u16string> names = key.PathNames();
    parent->RemoveSubkey(key.name());
    ++m_changes;
    if (pid != 0) m_host.Event("delete " + QuoteIfNeeded(FormatKeyPath(root, names)));
    _CheckWatches(root, names);
    return ERROR_SUCCESS;
}

std::shared_ptr<RegistryKey> RegistryStore::CreatePath(RegistryKey& base, const std::vector<std::u16string>& names,
                                                       bool* created) {
    auto key = base.CreatePath(names, created);
    // Adds one however many levels were missing. Looking at the last key is enough, since nothing
    // can already exist below a missing key.
    if (key && *created) ++m_changes;
    return key;
}

// ---- key handles --------------------------------------------------------------

bool RegistryStore::HandlesLeft() const { return m_nextKeyHandle <= kLastKeyHandle; }

LONG RegistryStore::OpenHandle(DWORD pid, std::shared_ptr<RegistryKey> key, HKEY* phkResult) {
    if (!HandlesLeft()) return ERROR_NOT_ENOUGH_MEMORY;
    ULONG_PTR handle = m_nextKeyHandle;
    m_nextKeyHandle += 4;
    m_openKeys[handle] = OpenKey{pid, std::move(key)};
    *phkResult = reinterpret_cast<HKEY>(handle);
    return ERROR_SUCCESS;
}

// The pointer handed back is borrowed: the root or the open handle keeps the key alive, so it must
// not be used once the handle is closed unless something else shares the key.
LONG RegistryStore::ResolveHandle(DWORD pid, HKEY hKey, RegistryKey** key) const {
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE) {
        *key = (hKey == HKEY_CURRENT_USER ? m_currentUser : m_localMachine).get();
        return ERROR_SUCCESS;
    }
    auto it = m_openKeys.find(reinterpret_cast<ULONG_PTR>(hKey));
    if (it == m_openKeys.end() || it->second.pid != pid) return ERROR_INVALID_HANDLE;
    if (it->second.key->deleted()) return ERROR_KEY_DELETED;
    *key = it->second.key.get();
    return ERROR_SUCCESS;
}

LONG RegistryStore::CloseHandle(DWORD pid, HKEY hKey) {
    if (Root(hKey)) return ERROR_SUCCESS;
    auto it = m_openKeys.find(reinterpret_cast<ULONG_PTR>(hKey));
    if (it == m_openKeys.end() || it->second.pid != pid) return ERROR_INVALID_HANDLE;
    // A deleted key's handle closes like any other; this may drop the last share in the key and
    // destroy it.
    m_openKeys.erase(it);
    return ERROR_SUCCESS;
}

std::map<DWORD, size_t> RegistryStore::OpenKeyCounts() const {
    std::map<DWORD, size_t> counts;
    for (const auto& [handle, open] : m_openKeys) ++counts[open.pid];
    return counts;
}

void RegistryStore::OnProcessEnd(DWORD pid) {
    std::erase_if(m_openKeys, [&](const auto& entry) { return entry.second.pid == pid; });
    RemoveWatches([&](const RegistryWatch& w) { return w.kind != WatchKind::App && w.ownerPid == pid; });
}

// ---- watches ------------------------------------------------------------------

HREGNOTIFY RegistryStore::NewNotifyHandle() {
    if (m_nextNotifyHandle > kLastNotifyHandle) return nullptr;
    HREGNOTIFY handle = reinterpret_cast<HREGNOTIFY>(m_nextNotifyHandle);
    m_nextNotifyHandle += 4;
    return handle;
}

// Walks the path by name each time instead of holding the key, so a watch survives the removal of
// its key and sees the value again once it is recreated. A missing key and a missing value give
// the same result.
WatchedValue RegistryStore::Observe(const RegistryWatch& watch) const {
    WatchedValue seen;
    auto root = Root(watch.root);
    auto key = root ? root->FindPath(watch.keyNames) : nullptr;
    const RegistryValue* value = key ? key->FindValue(watch.valueName) : nullptr;
    if (value != nullptr) {
        seen.exists = true;
        seen.type = value->type;
        seen.data = value->data;
    }
    return seen;
}

void RegistryStore::_CheckWatches(HKEY root, const std::vector<std::u16string>& keyNames) {
    std::vector<Delivery> deliveries;
    for (RegistryWatch& watch : m_watches) {
        // Watches below the changed key count too, because removing a key takes their values with
        // it.
        if (watch.root != root || !HasPrefix(watch.keyNames, keyNames)) continue;
        WatchedValue now = Observe(watch);
        bool fires = watch.condition.Fires(watch.last, now);
        // Updated even when the condition does not fire, so the next change is compared with this
        // state and not an older one.
        watch.last = now;
        if (!fires) continue;
        deliveries.push_back(Delivery{watch.kind, watch.ownerPid, watch.handle, watch.msg, watch.hasWindow,
                                      watch.windowClass, watch.windowTitle, watch.appPath, watch.appCmdLine,
                                      watch.hWnd, watch.userData, watch.callback, watch.open, std::move(now)});
    }
    for (const Delivery& delivery : deliveries) _Deliver(delivery);
}

void RegistryStore::_Deliver(const Delivery& delivery) {
    DWORD dword = delivery.value.Dword();
    switch (delivery.kind) {
    case WatchKind::App:
        // A posted message is enough; the program starts only when no window was asked for or none
        // was found. The number travels in wParam here, but in lParam for a Window watch, whose
        // wParam is userData.
        if (delivery.hasWindow &&
            m_host.PostToWindowByName(delivery.windowClass, delivery.windowTitle, delivery.msg, dword, 0))
            return;
        if (!delivery.appPath.empty()) m_host.StartProgram(delivery.appPath, delivery.appCmdLine);
        return;
    case WatchKind::Window:
        m_host.PostToWindow(delivery.hWnd, delivery.msg, delivery.userData, static_cast<LPARAM>(dword));
        return;
    case WatchKind::Callback: {
        // Copied into locals because the thread may run after the delivery is gone.
        HREGNOTIFY handle = delivery.handle;
        REGISTRYNOTIFYCALLBACK callback = delivery.callback;
        DWORD userData = delivery.userData;
        std::shared_ptr<bool> open = delivery.open;
        std::vector<BYTE> data = delivery.value.data;
        m_host.RunCallbackThread(delivery.ownerPid, [this, open, handle, callback, userData, data]() {
            if (!*open) return;
            RaceAcquire(this);  // the callback sees the registration and the writes before it
            RaceProgramCall program;
            callback(handle, userData, data.empty() ? nullptr : data.data(), static_cast<UINT>(data.size()));
        });
        return;
    }
    }
}

}  // namespace handset
