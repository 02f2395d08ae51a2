// One notification as the notification system keeps it, the checks a new one
// passes and the copy of the caller's trigger and user record into it. Shared
// by the handset's UserNotifications and the Windows build's shim, which keeps
// the same entries in its own store; header-only, so the shim builds it
// without the rest of the handset.
#pragma once

#include <string>
#include <string_view>

#include "app/platform/Notifications.h"
#include "kernel/Calendar.h"

namespace handset {

// An application named under this prefix is a named event, set when the
// notification runs, rather than a program to start.
inline constexpr std::u16string_view kNamedEventPrefix = u"\\\\.\\Notifications\\NamedEvents\\";

struct NotificationEntry {
    DWORD type = 0;
    DWORD event = 0;
    std::u16string application;
    std::u16string arguments;
    bool hasArguments = false;
    SYSTEMTIME start{};
    SYSTEMTIME end{};
    WallMs due = 0;  // local time it runs at; 0 for an event notification
    bool hasUser = false;
    CE_USER_NOTIFICATION user{};
    std::u16string userTitle, userText, userSound;
};

inline bool IsTimedNotification(DWORD type) { return type == CNT_TIME || type == CNT_PERIOD; }

// A trigger the system takes: a known type, an application to run and, for a
// timed one, a real moment to run at.
inline bool IsValidTrigger(const CE_NOTIFICATION_TRIGGER& trigger) {
    const SYSTEMTIME& st = trigger.stStartTime;
    const bool validStart = IsValidDate(st.wYear, st.wMonth, st.wDay) && st.wHour < 24 && st.wMinute < 60 &&
                            st.wSecond < 60;
    const bool timed = IsTimedNotification(trigger.dwType);
    return (trigger.dwType == CNT_EVENT || timed) && trigger.lpszApplication != nullptr &&
           trigger.lpszApplication[0] != 0 && (!timed || validStart);
}

// The entry of a valid trigger and the user record, when there is one; the
// texts are copied, so the caller's buffers may go.
inline NotificationEntry EntryFromTrigger(const CE_NOTIFICATION_TRIGGER& trigger, const CE_USER_NOTIFICATION* user) {
    auto copy = [](const WCHAR* text) { return text != nullptr ? std::u16string(text) : std::u16string(); };
    NotificationEntry entry;
    entry.type = trigger.dwType;
    entry.event = trigger.dwEvent;
    entry.application = trigger.lpszApplication;
    entry.hasArguments = trigger.lpszArguments != nullptr;
    entry.arguments = copy(trigger.lpszArguments);
    entry.start = trigger.stStartTime;
    entry.end = trigger.stEndTime;
    entry.due = IsTimedNotification(trigger.dwType) ? WallFromSystemTime(trigger.stStartTime) : 0;
    entry.hasUser = user != nullptr;
    if (user != nullptr) {
        entry.user = *user;
        entry.userTitle = copy(user->pwszDialogTitle);
        entry.userText = copy(user->pwszDialogText);
        entry.userSound = copy(user->pwszSound);
    }
    return entry;
}

}  // namespace handset
