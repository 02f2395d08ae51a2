// The operating system's store of user notifications: a time trigger starts
// its program with its arguments at the stored local time (one already past
// at once) and is then consumed; an event trigger starts it at every time
// change, time-zone change or wake-up and stays. An application of the form
// "\\.\Notifications\NamedEvents\NAME" sets the named event NAME instead.
// Notifications outlive the process that set them. What it needs of the rest
// of the handset it asks of its NotificationsHost; the handset's adapter
// tells it when its time triggers are due.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/platform/Platform.h"
#include "kernel/Calendar.h"
#include "notify/NotificationEntry.h"
#include "notify/NotificationHandles.h"

namespace handset {

class NotificationsHost;

class UserNotifications {
public:
    explicit UserNotifications(NotificationsHost& host);
    UserNotifications(const UserNotifications&) = delete;
    UserNotifications& operator=(const UserNotifications&) = delete;

    HANDLE Set(HANDLE handle, const CE_NOTIFICATION_TRIGGER& trigger, const CE_USER_NOTIFICATION* user);
    bool Clear(HANDLE handle);
    BOOL GetHandles(HANDLE* handles, DWORD count, DWORD* needed);
    BOOL Get(HANDLE handle, DWORD bufferSize, DWORD* needed, BYTE* buffer);

    // A system event happened (NOTIFICATION_EVENT_...): every event trigger for it runs.
    void FireEvent(DWORD event);
    // The pending notifications, one line each, for qvsim's `notifications`.
    std::vector<std::string> Describe() const;

    // What the phone keeps of a pending notification while it is switched
    // off: everything it was set with, the user record's numbers and texts
    // but not its pointers. The handset's saved state reads and restores these.
    struct Record {
        uintptr_t handle = 0;
        DWORD type = 0;
        DWORD event = 0;
        std::u16string application;
        std::u16string arguments;
        bool hasArguments = false;
        SYSTEMTIME start{};
        SYSTEMTIME end{};
        bool hasUser = false;
        DWORD userFlags = 0;
        DWORD userMaxSound = 0;
        DWORD userReserved = 0;
        std::u16string userTitle, userText, userSound;
    };
    // The pending notifications in handle order.
    std::vector<Record> Records() const;
    // Replaces every pending notification, as a phone that starts finds those
    // it kept; later handles follow the highest one. A time already past is
    // due at once.
    void Restore(const std::vector<Record>& records);

    // Grows with every change of the pending notifications (set, cleared,
    // fired, restored), so a keeper of the state sees a change without
    // comparing them.
    uint64_t ChangeCount() const { return m_changes; }

    // The tick at which the earliest time trigger is due (now for one already
    // past), or UINT64_MAX; and the firing of every one due by now.
    uint64_t NextDueTick();
    void FireDue();

private:
    using Entry = NotificationEntry;

    void Run(const Entry& entry);

    NotificationsHost& m_host;
    std::map<uintptr_t, Entry> m_entries;  // by handle, which is creation order
    uintptr_t m_nextHandle = kFirstNotificationHandle;
    uint64_t m_changes = 0;
};

}  // namespace handset
