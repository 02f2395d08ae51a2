// The answer of CeGetUserNotification laid out in the caller's buffer: the
// header, the trigger, the user record when there is one, then the texts they
// point to. Shared by the handset and the Windows build's shim.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "app/platform/Notifications.h"
#include "notify/NotificationEntry.h"

namespace handset {

// The texts counted here must be the ones WriteNotificationInfo places, each with its terminating
// NUL, or the writer runs past the buffer. Without a user record, "a.exe" and empty arguments add
// 6 + 1 = 7 WCHARs to the header and trigger.
inline size_t NotificationInfoSize(const NotificationEntry& entry) {
    std::vector<const std::u16string*> texts = {&entry.application, &entry.arguments};
    if (entry.hasUser) texts.insert(texts.end(), {&entry.userTitle, &entry.userText, &entry.userSound});
    size_t size = sizeof(CE_NOTIFICATION_INFO_HEADER) + sizeof(CE_NOTIFICATION_TRIGGER) +
                  (entry.hasUser ? sizeof(CE_USER_NOTIFICATION) : 0);
    for (const std::u16string* text : texts) size += (text->size() + 1) * sizeof(WCHAR);
    return size;
}

// buffer holds NotificationInfoSize(entry) bytes.
inline void WriteNotificationInfo(HANDLE handle, const NotificationEntry& entry, BYTE* buffer) {
    // Fields that are not assigned below read as zero.
    std::memset(buffer, 0, NotificationInfoSize(entry));
    auto* header = reinterpret_cast<CE_NOTIFICATION_INFO_HEADER*>(buffer);
    auto* trigger = reinterpret_cast<CE_NOTIFICATION_TRIGGER*>(buffer + sizeof *header);
    auto* user = entry.hasUser ? reinterpret_cast<CE_USER_NOTIFICATION*>(trigger + 1) : nullptr;
    BYTE* cursor = user != nullptr ? reinterpret_cast<BYTE*>(user + 1) : reinterpret_cast<BYTE*>(trigger + 1);
    // Copies a text with its NUL to the cursor, moves the cursor past it and returns where the
    // copy starts. The pointers therefore lead into this buffer and hold only while it stays in
    // place.
    auto place = [&cursor](const std::u16string& text) {
        WCHAR* target = reinterpret_cast<WCHAR*>(cursor);
        std::memcpy(target, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        cursor += (text.size() + 1) * sizeof(WCHAR);
        return target;
    };
    header->hNotification = handle;
    header->dwStatus = 0;
    header->pcent = trigger;
    header->pceun = user;
    trigger->dwSize = sizeof *trigger;
    trigger->dwType = entry.type;
    trigger->dwEvent = entry.event;
    trigger->lpszApplication = place(entry.application);
    // The arguments are placed even when the trigger was set without any, since the size counts
    // them; only the pointer then becomes null.
    WCHAR* arguments = place(entry.arguments);
    trigger->lpszArguments = entry.hasArguments ? arguments : nullptr;
    trigger->stStartTime = entry.start;
    trigger->stEndTime = entry.end;
    // The struct copy brings the entry's own text pointers along, so all three are replaced with
    // ones into the buffer.
    if (user != nullptr) {
        *user = entry.user;
        user->pwszDialogTitle = place(entry.userTitle);
        user->pwszDialogText = place(entry.userText);
        user->pwszSound = place(entry.userSound);
    }
}

}  // namespace handset
