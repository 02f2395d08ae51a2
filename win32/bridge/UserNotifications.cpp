/*
 * Keeps user notifications as records in the shim's store and runs them when their time comes or
 * their event is fired. The Ce functions add, replace, remove and report records;
 * RunDueNotifications and FireNotificationEvent pick the matching ones and hand them to Run. Every
 * access to the store happens under CShimLock, taken by the public functions and not by the
 * helpers Store, Load, Handles and Remove. Programs are started and events printed after the lock
 * is released. A timed record is removed before it runs, while an event record stays and runs
 * again.
 */
#include "UserNotifications.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "PhoneClock.h"
#include "PhoneOutput.h"
#include "ProgramStart.h"
#include "ShimStore.h"
#include "kernel/Calendar.h"
#include "notify/NotificationEntry.h"
#include "notify/NotificationHandles.h"
#include "notify/NotificationInfo.h"
#include "text/HexText.h"
#include "text/Utf.h"

namespace {

#define QV_NOTIFICATIONS u"Notifications"
// A notification of the store: the shared entry under its handle.
struct Entry : handset::NotificationEntry {
    // Kept as the name of the record's key, not as a value in it; 0 until CeSetUserNotificationEx
    // assigns one.
    uintptr_t handle = 0;
};

std::string HandleText(uintptr_t handle) { return handset::HexId(static_cast<uint32_t>(handle)); }

std::u16string KeyName(uintptr_t handle) { return bridge::RecordKeyName(static_cast<uint32_t>(handle)); }

// Writes the values over whatever the key holds. Optional parts are left out when absent, and Load
// takes their absence as the flag, so an older record must be removed first.
void Store(const Entry& e) {
    HKEY key = bridge::OpenShimKey(std::u16string(QV_NOTIFICATIONS u"\\") + KeyName(e.handle));
    if (key == nullptr) return;
    bridge::WriteQword(key, u"Type", e.type);
    bridge::WriteQword(key, u"Event", e.event);
    bridge::WriteText(key, u"Application", e.application);
    if (e.hasArguments) bridge::WriteText(key, u"Arguments", e.arguments);
    bridge::WriteBytes(key, u"Start", &e.start, sizeof e.start);
    bridge::WriteBytes(key, u"End", &e.end, sizeof e.end);
    bridge::WriteQword(key, u"Due", static_cast<uint64_t>(e.due));
    if (e.hasUser) {
        bridge::WriteQword(key, u"UserFlags", e.user.ActionFlags);
        bridge::WriteQword(key, u"UserMaxSound", e.user.nMaxSound);
        bridge::WriteText(key, u"UserTitle", e.userTitle);
        bridge::WriteText(key, u"UserText", e.userText);
        bridge::WriteText(key, u"UserSound", e.userSound);
    }
    Win32_RegCloseKey(key);
}

// Rebuilds an entry from its key. If there is no such record, *e is left untouched.
bool Load(uintptr_t handle, Entry* e) {
    HKEY list = bridge::OpenShimKey(QV_NOTIFICATIONS);
    HKEY key = nullptr;
    // Opened without creating, or asking for an unknown handle would leave an empty record behind.
    const bool found = list != nullptr && Win32_RegOpenKeyExW(list, KeyName(handle).c_str(), 0, KEY_QUERY_VALUE,
                                                              &key) == ERROR_SUCCESS;
    if (list != nullptr) Win32_RegCloseKey(list);
    if (!found) return false;
    *e = Entry{};
    e->handle = handle;
    uint64_t value = 0;
    bridge::ReadQword(key, u"Type", &value);
    e->type = static_cast<DWORD>(value);
    bridge::ReadQword(key, u"Event", &value);
    e->event = static_cast<DWORD>(value);
    bridge::ReadText(key, u"Application", &e->application);
    // Arguments given as empty text are still stored, so they differ from none at all.
    e->hasArguments = bridge::ReadText(key, u"Arguments", &e->arguments);
    std::vector<BYTE> bytes;
    // Copied only when the stored size matches the field; otherwise the field keeps its initial
    // value.
    if (bridge::ReadBytes(key, u"Start", &bytes) && bytes.size() == sizeof e->start)
        std::memcpy(&e->start, bytes.data(), sizeof e->start);
    if (bridge::ReadBytes(key, u"End", &bytes) && bytes.size() == sizeof e->end)
        std::memcpy(&e->end, bytes.data(), sizeof e->end);
    if (bridge::ReadQword(key, u"Due", &value)) e->due = static_cast<int64_t>(value);
    // Store writes the title whenever there is a user part, even an empty title, so its presence
    // stands for the whole part.
    e->hasUser = bridge::ReadText(key, u"UserTitle", &e->userTitle);
    if (e->hasUser) {
        bridge::ReadQword(key, u"UserFlags", &value);
        e->user.ActionFlags = static_cast<DWORD>(value);
        bridge::ReadQword(key, u"UserMaxSound", &value);
        e->user.nMaxSound = static_cast<DWORD>(value);
        bridge::ReadText(key, u"UserText", &e->userText);
        bridge::ReadText(key, u"UserSound", &e->userSound);
    }
    Win32_RegCloseKey(key);
    return true;
}

std::vector<uintptr_t> Handles() {
    std::vector<uintptr_t> handles;
    HKEY list = bridge::OpenShimKey(QV_NOTIFICATIONS);
    if (list == nullptr) return handles;
    // Key names are the printed ids; base 16 accepts their prefix, so 0x00a00004 gives 0xa00004.
    // NextHandle is a value of the list key, not a subkey, and does not turn up here.
    for (const std::u16string& name : bridge::SubkeyNames(list))
        handles.push_back(static_cast<uintptr_t>(std::strtoull(handset::ToUtf8(name).c_str(), nullptr, 16)));
    Win32_RegCloseKey(list);
    // Sorted by number, so that the results do not depend on the registry's order.
    std::sort(handles.begin(), handles.end());
    return handles;
}

void Remove(uintptr_t handle) {
    HKEY list = bridge::OpenShimKey(QV_NOTIFICATIONS);
    if (list == nullptr) return;
    bridge::DeleteTree(list, KeyName(handle));
    Win32_RegCloseKey(list);
}

void Run(const Entry& entry) {
    if (entry.application.starts_with(handset::kNamedEventPrefix)) {
        const std::u16string name = entry.application.substr(handset::kNamedEventPrefix.size());
        // Opens the named event if some process already has it, and creates it otherwise. The
        // handle is closed at once, so the signal lasts only if another process holds the event
        // open.
        HANDLE event = Win32_CreateEventW(nullptr, FALSE, FALSE, name.c_str());
        if (event != nullptr) {
            Win32_SetEvent(event);
            Win32_CloseHandle(event);
        }
        return;
    }
    bridge::StartProgram(entry.application.c_str(), entry.arguments.c_str(), nullptr);
}

}  // namespace

namespace bridge {

// Collects and removes the due records in one hold of the lock, so two processes calling this at
// once cannot both run the same one. Running waits until the lock is released, so a slow start
// does not block the store for others.
void RunDueNotifications() {
    std::vector<Entry> due;
    {
        CShimLock lock;
        const int64_t now = LocalNowMs();
        for (uintptr_t handle : Handles()) {
            Entry entry;
            if (Load(handle, &entry) && entry.type != CNT_EVENT && entry.due <= now) due.push_back(entry);
        }
        // Earliest first; equal times keep their handle order. Due times 500 for 0x00a00004, 500
        // for 0x00a00008 and 300 for 0x00a0000c run as 0c, 04, 08.
        std::stable_sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) { return a.due < b.due; });
        for (const Entry& entry : due) Remove(entry.handle);
    }
    for (const Entry& entry : due) Run(entry);
}

// The earliest due time among the timed notifications, or INT64_MAX when there are none. One that
// is overdue gives a time already past.
int64_t NextNotificationDue() {
    CShimLock lock;
    int64_t best = INT64_MAX;
    for (uintptr_t handle : Handles()) {
        Entry entry;
        if (Load(handle, &entry) && entry.type != CNT_EVENT) best = std::min(best, entry.due);
    }
    return best;
}

void FireNotificationEvent(uint32_t event) {
    std::vector<Entry> due;
    {
        CShimLock lock;
        for (uintptr_t handle : Handles()) {
            Entry entry;
            // Matching records are copied but not removed, so they run at every further firing of
            // the event.
            if (Load(handle, &entry) && entry.type == CNT_EVENT && entry.event == event) due.push_back(entry);
        }
    }
    for (const Entry& entry : due) Run(entry);
}

void FireTimeChange() { FireNotificationEvent(NOTIFICATION_EVENT_TIME_CHANGE); }
void FireTimeZoneChange() { FireNotificationEvent(NOTIFICATION_EVENT_TZ_CHANGE); }

std::vector<std::string> DescribeNotifications() {
    CShimLock lock;
    std::vector<std::string> lines;
    for (uintptr_t handle : Handles()) {
        Entry e;
        if (!Load(handle, &e)) continue;
        // Event records show the event's number, the others their due time as wall time.
        const std::string when =
            e.type == CNT_EVENT ? "event " + std::to_string(e.event) : "time " + handset::FormatWall(e.due);
        lines.push_back("  " + HandleText(handle) + " " + when + " \"" + handset::ToUtf8(e.application) + "\" \"" +
                        handset::ToUtf8(e.arguments) + "\"");
    }
    return lines;
}

}  // namespace bridge

// Sets a new notification when hNotification is null, and otherwise replaces the one it names
// under the same handle. The trigger is checked before the store is opened, so an invalid one
// changes nothing.
HANDLE WINAPI CeSetUserNotificationEx(HANDLE hNotification, CE_NOTIFICATION_TRIGGER* pcnt,
                                      CE_USER_NOTIFICATION* pceun) {
    if (pcnt == nullptr) {
        Win32_SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!handset::IsValidTrigger(*pcnt)) {
        Win32_SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Entry entry{handset::EntryFromTrigger(*pcnt, pceun), 0};
    {
        bridge::CShimLock lock;
        uintptr_t handle = reinterpret_cast<uintptr_t>(hNotification);
        Entry existing;
        // Only a handle that is still in the store can be replaced; one that already ran or was
        // cleared is refused.
        if (handle != 0 && !Load(handle, &existing)) {
            Win32_SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (handle == 0) {
            HKEY list = bridge::OpenShimKey(QV_NOTIFICATIONS);
            // The counter lives in the store, so handles are numbered across all processes.
            // Without a stored counter, numbering starts at kFirstNotificationHandle. The next
            // number is written back under the same lock that read it, so two callers cannot get
            // the same one.
            uint64_t next = handset::kFirstNotificationHandle;
            if (list != nullptr) {
                bridge::ReadQword(list, u"NextHandle", &next);
                bridge::WriteQword(list, u"NextHandle", next + handset::kNotificationHandleStep);
                Win32_RegCloseKey(list);
            }
            handle = static_cast<uintptr_t>(next);
        }
        entry.handle = handle;
        // Clears the old record first, or its arguments or user part would survive in a
        // replacement that has none.
        Remove(handle);
        Store(entry);
    }
    const std::string when = handset::IsTimedNotification(entry.type) ? handset::FormatWall(entry.due)
                                                                      : "event " + std::to_string(entry.event);
    bridge::PrintEvent("notify set " + HandleText(entry.handle) + " \"" + handset::ToUtf8(entry.arguments) + "\" " +
                       when);
    // The calls before may have left an error code behind; success is reported with a clean one.
    Win32_SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(entry.handle);
}

BOOL WINAPI CeClearUserNotification(HANDLE hNotification) {
    const uintptr_t handle = reinterpret_cast<uintptr_t>(hNotification);
    {
        bridge::CShimLock lock;
        Entry entry;
        // Looks the record up first, because Remove does not tell whether there was anything to
        // delete.
        if (!Load(handle, &entry)) {
            Win32_SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        Remove(handle);
    }
    bridge::PrintEvent("notify clear " + HandleText(handle));
    return TRUE;
}

BOOL WINAPI CeGetUserNotificationHandles(HANDLE* rghNotifications, DWORD cHandles, LPDWORD pcHandlesNeeded) {
    std::vector<uintptr_t> handles;
    {
        bridge::CShimLock lock;
        handles = Handles();
    }
    const DWORD total = static_cast<DWORD>(handles.size());
    // The count is given even when the call then fails, so the caller can size its array and try
    // again.
    if (pcHandlesNeeded != nullptr) *pcHandlesNeeded = total;
    // With 3 notifications and room for 2, nothing is copied and the call fails. With none, a null
    // array is fine.
    if (cHandles < total || (total > 0 && rghNotifications == nullptr)) {
        if (total == 0) return TRUE;
        Win32_SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    for (DWORD i = 0; i < total; ++i) rghNotifications[i] = reinterpret_cast<HANDLE>(handles[i]);
    return TRUE;
}

BOOL WINAPI CeGetUserNotification(HANDLE hNotification, DWORD cBufferSize, LPDWORD pcBytesNeeded, LPBYTE pBuffer) {
    Entry entry;
    {
        bridge::CShimLock lock;
        if (!Load(reinterpret_cast<uintptr_t>(hNotification), &entry)) {
            Win32_SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    // The size depends on the entry, so it is reported before the buffer is judged. A first call
    // with a null buffer fails with ERROR_INSUFFICIENT_BUFFER but tells how many bytes the second
    // one needs.
    const size_t size = handset::NotificationInfoSize(entry);
    if (pcBytesNeeded != nullptr) *pcBytesNeeded = static_cast<DWORD>(size);
    if (pBuffer == nullptr || cBufferSize < size) {
        Win32_SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    handset::WriteNotificationInfo(hNotification, entry, pBuffer);
    return TRUE;
}
