// The power manager's window on the rest of the handset: the calling process,
// its handles and last error, a wait in handset time, the message queues
// records go into, and where event lines go. The handset core implements it
// (HandsetPowerHost); tests give the manager a fake one, so the power states
// and broadcasts are exercised on their own.
#pragma once

#include <memory>
#include <string>

#include "app/platform/Types.h"

namespace handset {

struct MsgQueueBuffer;

// What the power manager needs from the rest of the handset.
class PowerHost {
public:
    virtual ~PowerHost() = default;
    virtual void Event(const std::string& what) = 0;  // prints "@ <time> what"
    virtual DWORD CurrentProcessId() = 0;
    virtual void SetLastError(DWORD error) = 0;  // of the calling thread
    // The calling thread waits ms of handset time.
    virtual void Sleep(DWORD ms) = 0;
    // The buffer behind a message queue handle of the calling process:
    // ERROR_SUCCESS with queue set, ERROR_INVALID_HANDLE for no such handle,
    // ERROR_INVALID_PARAMETER for a handle that is not a message queue.
    virtual DWORD FindMsgQueue(HANDLE hMsgQ, std::shared_ptr<MsgQueueBuffer>& queue) = 0;
    // A new handle of the calling process that stands for a notification
    // request; it is never signalled.
    virtual HANDLE NewRequestHandle() = 0;
    virtual void CloseHandle(HANDLE handle) = 0;
};

}  // namespace handset
