// The notification store's window on the rest of the handset: the clock a
// time trigger is due by, whether a program makes the call now, the caller's
// last error, where event lines go, and what a notification that comes due
// does (start a program, set a named event). The handset core implements it
// (HandsetNotificationsHost); tests give the store a fake one, so the
// triggers are exercised on their own.
#pragma once

#include <cstdint>
#include <string>

#include "app/platform/Types.h"
#include "kernel/Calendar.h"

namespace handset {

// What the notification store needs from the rest of the handset.
class NotificationsHost {
public:
    virtual ~NotificationsHost() = default;
    virtual void Event(const std::string& what) = 0;  // prints "@ <time> what"
    virtual void SetLastError(DWORD error) = 0;      // of the calling thread
    // True while a program's thread makes the call; false for the controller
    // and the handset's own threads, whose changes print no event.
    virtual bool CalledByProgram() = 0;
    virtual WallMs LocalNow() = 0;
    virtual uint64_t Tick() = 0;  // milliseconds since the device started
    virtual void StartProgram(const std::u16string& path, const std::u16string& cmdLine) = 0;
    // Sets the event of that name; nothing when no event has it.
    virtual void SetNamedEvent(const std::u16string& name) = 0;
};

}  // namespace handset
