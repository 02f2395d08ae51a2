// Something that becomes due at a tick without a thread waiting for it (user
// notifications, scripted device events). The scheduler asks each source it
// holds when it is next due, moves the clock there when every thread waits,
// and lets it fire.
#pragma once

#include <cstdint>

namespace handset {

class TimedSource {
public:
    virtual ~TimedSource() = default;
    virtual uint64_t NextDueTick() = 0;  // UINT64_MAX when nothing is due
    virtual void FireDue(uint64_t tick) = 0;
};

}  // namespace handset
