// The platform calls the simulation makes fail, and how long the oracle holds
// their effect against the service. Most must heal by themselves: one failed
// call costs at most the alert it hits. A failed read of an alarm's values
// leaves that alarm at its defaults until the settings are read again, as the
// service's rules say; those count until the next read.
#pragma once

#include <string>
#include <vector>

namespace qvsimcheck {

inline const std::vector<std::string>& FaultCalls() {
    static const std::vector<std::string> kCalls = {
        "CeSetUserNotificationEx", "CeClearUserNotification", "CreateMutexW", "PostMessageW", "PostThreadMessageW",
        "FindWindowW", "SHNotificationAdd", "SHNotificationRemove", "SetSystemPowerState", "PlaySoundScript",
        "SendMessageW", "RegEnumKeyExW", "RegDeleteKeyW", "RegSetValueExW", "LoadMenuW", "LoadIconW",
        "GetTimeFormatW", "CeGetUserNotification", "RegOpenKeyExW", "RegQueryValueExW"};
    return kCalls;
}

// True for a call whose failure the service keeps until it reads its settings again.
inline bool HealsAtNextRead(const std::string& call) { return call == "RegOpenKeyExW" || call == "RegQueryValueExW"; }

}  // namespace qvsimcheck
