/*
 * Keeps the pending notifications in a map by handle and runs them when their time or event comes.
 * Set and Restore fill the map, and the query calls copy out of it. Whoever drives the store asks
 * NextDueTick when to come back and then calls FireDue, which consumes what it runs, while
 * FireEvent leaves its entries in place. Both end in Run, which hands the work to the host. Every
 * change of the map also raises m_changes, which a keeper of the state watches.
 */
#include "notify/UserNotifications.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/RaceAnnotations.h"
#include "notify/NotificationEntry.h"
#include "notify/NotificationInfo.h"
#include "notify/NotificationsHost.h"
#include "text/HexText.h"
#include "text/Utf.h"

namespace handset {

UserNotifications::UserNotifications(NotificationsHost& host) : m_host(host) {}

// A null handle adds a notification; a known one replaces that entry under the same handle; an
// unknown one is refused. Both checks come before any change, so a failed call leaves the store
// and the handle counter alone. The first two additions to a new store get 0x00A00004 and
// 0x00A00008.
HANDLE UserNotifications::Set(HANDLE handle, const CE_NOTIFICATION_TRIGGER& trigger, const CE_USER_NOTIFICATION* user) {
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value != 0 && m_entries.find(value) == m_entries.end()) {
        m_host.SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!IsValidTrigger(trigger)) {
        m_host.SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Entry entry = EntryFromTrigger(trigger, user);
    if (value == 0) {
        value = m_nextHandle;
        m_nextHandle += kNotificationHandleStep;
    }
    m_entries[value] = std::move(entry);
    ++m_changes;
    if (m_host.CalledByProgram()) {
        // The local entry has been moved from, so the event line must read the stored one.
        const Entry& e = m_entries[value];
        std::string when = IsTimedNotification(e.type) ? FormatWall(e.due) : "event " + std::to_string(e.event);
        m_host.Event("notify set " + HexId(static_cast<uint32_t>(value)) + " \"" + ToUtf8(e.arguments) + "\" " + when);
    }
    m_host.SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(value);
}

// Unlike Set, a successful clear leaves the last error as it was.
bool UserNotifications::Clear(HANDLE handle) {
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (m_entries.erase(value) == 0) {
        m_host.SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    ++m_changes;
    if (m_host.CalledByProgram()) m_host.Event("notify clear " + HexId(static_cast<uint32_t>(value)));
    return true;
}

// Gives out all handles or none. The total goes to needed first, so a caller whose array is too
// short learns the size to come back with.
BOOL UserNotifications::GetHandles(HANDLE* handles, DWORD count, DWORD* needed) {
    DWORD total = static_cast<DWORD>(m_entries.size());
    if (needed != nullptr) *needed = total;
    // With three entries and room for two, nothing is copied and the call fails. An empty store
    // succeeds even with a null array, as the loop below then writes nothing.
    if (count < total || (total > 0 && handles == nullptr)) {
        if (total == 0) return TRUE;
        m_host.SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    DWORD i = 0;
    for (auto& [value, entry] : m_entries) handles[i++] = reinterpret_cast<HANDLE>(value);
    return TRUE;
}

// The needed size is written before the buffer is checked, so a caller can ask with a null buffer
// first and call again with one that fits.
BOOL UserNotifications::Get(HANDLE handle, DWORD bufferSize, DWORD* needed, BYTE* buffer) {
    auto it = m_entries.find(reinterpret_cast<uintptr_t>(handle));
    if (it == m_entries.end()) {
        m_host.SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const Entry& entry = it->second;
    const size_t size = NotificationInfoSize(entry);
    if (needed != nullptr) *needed = static_cast<DWORD>(size);
    if (buffer == nullptr || bufferSize < size) {
        m_host.SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    WriteNotificationInfo(handle, entry, buffer);
    return TRUE;
}

void UserNotifications::Run(const Entry& entry) {
    // Its start is ordered after the calls that set notifications.
    RaceAcquire(this);
    // For a named event, what follows the prefix is the event's name, and the arguments are not
    // used.
    if (entry.application.starts_with(kNamedEventPrefix)) {
        m_host.SetNamedEvent(entry.application.substr(kNamedEventPrefix.size()));
        return;
    }
    m_host.StartProgram(entry.application, entry.arguments);
}

void UserNotifications::FireEvent(DWORD event) {
    // The matching entries are copied before the first one runs, so a change to the map while Run
    // calls the host cannot upset this loop. Nothing is erased, so the change count stays put.
    std::vector<Entry> due;
    for (auto& [value, entry] : m_entries)
        if (entry.type == CNT_EVENT && entry.event == event) due.push_back(entry);
    for (const Entry& entry : due) Run(entry);
}

// Turns local due times into ticks by adding the time left to the current tick. With now at 10000,
// the tick at 500 and an entry due at 12000, the answer is 2500; one due at 9000 gives 500. A
// store with only event triggers gives UINT64_MAX.
uint64_t UserNotifications::NextDueTick() {
    if (m_entries.empty()) return UINT64_MAX;
    WallMs now = m_host.LocalNow();
    uint64_t tick = m_host.Tick();
    uint64_t best = UINT64_MAX;
    for (auto& [value, entry] : m_entries)
        if (entry.type != CNT_EVENT)
            best = std::min(best, entry.due <= now ? tick : tick + static_cast<uint64_t>(entry.due - now));
    return best;
}

void UserNotifications::FireDue() {
    WallMs now = m_host.LocalNow();
    // The earliest first; equal times in the order they were set.
    std::vector<std::pair<WallMs, uintptr_t>> due;
    for (auto& [value, entry] : m_entries)
        if (entry.type != CNT_EVENT && entry.due <= now) due.emplace_back(entry.due, value);
    // Pairs compare by time, then by handle. Handles 4, 8 and 12 due at 200, 100 and 100 run as 8,
    // 12, 4.
    std::sort(due.begin(), due.end());
    for (auto& [when, value] : due) {
        // The entry is copied and erased before it runs, so the store has already dropped it when
        // the host starts the program. Run needs the copy because the map's entry is gone by then.
        Entry entry = m_entries[value];
        m_entries.erase(value);
        ++m_changes;
        Run(entry);
    }
}

std::vector<std::string> UserNotifications::Describe() const {
    std::vector<std::string> lines;
    for (auto& [value, entry] : m_entries) {
        std::string when = entry.type == CNT_EVENT ? "event " + std::to_string(entry.event) : "time " + FormatWall(entry.due);
        lines.push_back("  " + HexId(static_cast<uint32_t>(value)) + " " + when + " \"" + ToUtf8(entry.application) + "\" \"" +
                        ToUtf8(entry.arguments) + "\"");
    }
    if (lines.empty()) lines.push_back("  none");
    return lines;
}

std::vector<UserNotifications::Record> UserNotifications::Records() const {
    std::vector<Record> records;
    // hasArguments travels apart from the text, because an empty string alone cannot tell empty
    // arguments from none.
    for (const auto& [value, entry] : m_entries) {
        records.push_back(Record{value, entry.type, entry.event, entry.application, entry.arguments,
                                 entry.hasArguments, entry.start, entry.end, entry.hasUser, entry.user.ActionFlags,
                                 entry.user.nMaxSound, entry.user.dwReserved, entry.userTitle, entry.userText,
                                 entry.userSound});
    }
    return records;
}

// The change count rises once for the whole call, even when there are no records.
void UserNotifications::Restore(const std::vector<Record>& records) {
    m_entries.clear();
    ++m_changes;
    for (const Record& record : records) {
        Entry entry{};
        entry.type = record.type;
        entry.event = record.event;
        entry.application = record.application;
        entry.arguments = record.arguments;
        entry.hasArguments = record.hasArguments;
        entry.start = record.start;
        entry.end = record.end;
        // A record carries no due time, so it is worked out again from the start time. Event
        // triggers keep 0, which the timed paths never read because they skip that type.
        entry.due = record.type == CNT_EVENT ? 0 : WallFromSystemTime(record.start);
        entry.hasUser = record.hasUser;
        entry.user.ActionFlags = record.userFlags;
        entry.user.nMaxSound = record.userMaxSound;
        entry.user.dwReserved = record.userReserved;
        entry.userTitle = record.userTitle;
        entry.userText = record.userText;
        entry.userSound = record.userSound;
        m_entries[record.handle] = std::move(entry);
        // The counter only moves up, so a handle given out later cannot collide with a restored
        // one. Restoring 0x00A00010 into a new store makes 0x00A00014 the next.
        m_nextHandle = std::max(m_nextHandle, record.handle + kNotificationHandleStep);
    }
}

}  // namespace handset
