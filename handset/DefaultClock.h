// The moment the phone's clock stands at before anything sets it: Monday
// 2026-01-05 09:00:00, zone +00:00. Shared by the handset and the Windows
// build's shim, so a script that never sets the clock starts alike on both.
#pragma once

#include "kernel/Calendar.h"

namespace handset {

inline WallMs DefaultLocalTime() { return WallFromParts(2026, 1, 5, 9, 0, 0); }

}  // namespace handset
