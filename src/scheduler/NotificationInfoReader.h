// Reads user notifications back from the system into one buffer that starts
// at 128 bytes and grows to the size the system asks for (rounded up to 16).
// Used by the start-up sweep, which reads every notification, and by the
// trace of a timer just set.
#pragma once

#include "app/platform/Platform.h"

class CNotificationInfoReader {
public:
    enum class Result { Read, Failed, OutOfMemory };

    CNotificationInfoReader() = default;
    ~CNotificationInfoReader() { delete[] m_pBuffer; }
    CNotificationInfoReader(const CNotificationInfoReader&) = delete;
    CNotificationInfoReader& operator=(const CNotificationInfoReader&) = delete;

    // Allocates the first 128 bytes; false (after "Memory full") when that fails.
    bool Allocate();
    // Reads one notification; "Memory full" is logged when the buffer cannot grow.
    Result Read(HANDLE hNotification);
    const CE_NOTIFICATION_INFO_HEADER* Info() const {
        return reinterpret_cast<const CE_NOTIFICATION_INFO_HEADER*>(m_pBuffer);
    }

private:
    BYTE* m_pBuffer = nullptr;
    DWORD m_cbBuffer = 0;
};
