// The phone's clock under the bridge. Desktop Wine will not set the system
// clock, so local time is a chosen start plus the real time elapsed since it
// was chosen, kept in the shim's store (Clock: "Start", local milliseconds
// since 1601, and "Origin", the real UTC milliseconds at that moment) so that
// every process reads one clock. The zone offset ("ZoneMinutes") turns it
// into UTC. Without a start, the clock starts at 2026-01-05 09:00:00, the
// handset's own first moment.
#pragma once

#include <cstdint>

namespace bridge {

int64_t LocalNowMs();
int64_t ZoneOffsetMinutes();
// Sets the clock to localMs from now on (as the phone driver stages a scene).
void SetLocalNowMs(int64_t localMs);
// The user changes the time zone: local time moves by the difference.
void SetZoneOffsetMinutes(int64_t minutes);

}  // namespace bridge
