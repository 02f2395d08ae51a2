// The power states a program may ask for by name or by their bits, and the
// POWER_BROADCAST record a move into one is told in. Shared by the handset's
// PowerManager and the Windows build's shim; header-only, so the shim builds
// it without the rest of the handset.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/Power.h"

namespace handset {

struct PowerStateName {
    const char16_t* name;
    DWORD flags;
};

inline constexpr PowerStateName kPowerStates[] = {
    {u"on", POWER_STATE_ON},
    {u"useridle", POWER_STATE_IDLE},
    {u"unattended", POWER_STATE_UNATTENDED},
};

// The state SetSystemPowerState means: the one of that name or, with no name,
// the first whose bits are among stateFlags; nullptr when there is none.
inline const PowerStateName* FindPowerState(const WCHAR* stateName, DWORD stateFlags) {
    for (const PowerStateName& candidate : kPowerStates) {
        const bool matches = stateName != nullptr ? std::u16string_view(stateName) == candidate.name
                                                  : (stateFlags & candidate.flags) != 0;
        if (matches) return &candidate;
    }
    return nullptr;
}

// A POWER_BROADCAST record: Message, Flags, Length (bytes of the name with its
// terminating NUL) and the name.
inline std::vector<BYTE> PowerBroadcastRecord(DWORD message, DWORD stateFlags, const std::u16string& stateName) {
    const DWORD cbName = static_cast<DWORD>((stateName.size() + 1) * sizeof(WCHAR));
    const size_t cbHeader = offsetof(POWER_BROADCAST, SystemPowerState);
    std::vector<BYTE> record(cbHeader + cbName, 0);
    std::memcpy(record.data() + offsetof(POWER_BROADCAST, Message), &message, sizeof message);
    std::memcpy(record.data() + offsetof(POWER_BROADCAST, Flags), &stateFlags, sizeof stateFlags);
    std::memcpy(record.data() + offsetof(POWER_BROADCAST, Length), &cbName, sizeof cbName);
    std::memcpy(record.data() + cbHeader, stateName.data(), stateName.size() * sizeof(WCHAR));
    return record;
}

}  // namespace handset
