// The handles the notification store hands out, in the order notifications
// are set: the first one, then one step further each time. The handset's
// store, its saved state (which numbers the notifications afresh from the
// first) and the Windows build's shim count them alike.
#pragma once

#include <cstdint>

namespace handset {

constexpr uint32_t kFirstNotificationHandle = 0x00A00004;
constexpr uint32_t kNotificationHandleStep = 4;

}  // namespace handset
