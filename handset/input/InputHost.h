// The input manager's window on the rest of the handset: the tick an event is
// stamped with, the process making a journal hook call and its last error,
// and the input threads hook procedures run on. The handset core implements
// it (HandsetInputHost); tests give the manager a fake one, so the hook chain
// is exercised on its own.
#pragma once

#include <cstdint>
#include <functional>

#include "app/platform/Types.h"

namespace handset {

// What the input manager needs from the rest of the handset.
class InputHost {
public:
    virtual ~InputHost() = default;
    virtual uint64_t Tick() = 0;                // the handset's milliseconds, an event's time
    virtual DWORD CurrentProcessId() = 0;       // the caller; the controller counts as the handset's own process
    virtual void SetLastError(DWORD error) = 0; // of the calling thread
    // Starts a thread of the calling process that runs step() each time
    // ready() holds, and ends when step() returns false; its thread id.
    virtual DWORD StartInputThread(std::function<bool()> ready, std::function<bool()> step) = 0;
    // The id of the thread running now, or 0 for the controller.
    virtual DWORD CurrentThreadId() = 0;
};

}  // namespace handset
