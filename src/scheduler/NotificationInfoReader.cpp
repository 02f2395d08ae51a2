/*
 * Each read first asks the system for the size, then fetches into a buffer reused between reads,
 * so a pointer from Info() holds only until the next Read.
 */
#include "scheduler/NotificationInfoReader.h"

#include <new>

#include "app/Trace.h"

namespace {
constexpr DWORD kFirstSize = 128;
}

bool CNotificationInfoReader::Allocate() {
    m_pBuffer = new (std::nothrow) BYTE[kFirstSize];
    if (m_pBuffer == nullptr) {
        Trace(TraceLevel::AI, u"Memory full");
        return false;
    }
    m_cbBuffer = kFirstSize;
    return true;
}

CNotificationInfoReader::Result CNotificationInfoReader::Read(HANDLE hNotification) {
    DWORD cbNeeded = 0;
    CeGetUserNotification(hNotification, 0, &cbNeeded, nullptr);
    if (cbNeeded > m_cbBuffer) {
        delete[] m_pBuffer;
        // Rounded up to a multiple of 16: 130 bytes needed give 145 / 16 * 16 = 144.
        m_cbBuffer = (cbNeeded + 15) / 16 * 16;
        m_pBuffer = new (std::nothrow) BYTE[m_cbBuffer];
        if (m_pBuffer == nullptr) {
            m_cbBuffer = 0;
            Trace(TraceLevel::AI, u"Memory full");
            return Result::OutOfMemory;
        }
    }
    return CeGetUserNotification(hNotification, m_cbBuffer, &cbNeeded, m_pBuffer) ? Result::Read : Result::Failed;
}
