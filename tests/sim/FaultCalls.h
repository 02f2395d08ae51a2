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
        "GetTimeFormatW", "CeGetUserNotification", "RegOpenKeyExW", "RegQueryValueExW", "RegistryNotifyApp"};
    return kCalls;
}

// True for a call the service makes only once an alarm's fire is under way
// (its bubble, menu, icon, time text, sound and the device's power), for its
// snoozes, or to read back a timer it has set: however often it fails, it
// costs an alert's showing, never its ring.
inline bool CostsNoRing(const std::string& call) {
    static const std::vector<std::string> kCalls = {"SHNotificationAdd", "SHNotificationRemove", "SetSystemPowerState",
                                                    "PlaySoundScript",   "SendMessageW",         "LoadMenuW",
                                                    "LoadIconW",         "GetTimeFormatW",       "CeGetUserNotification"};
    for (const std::string& known : kCalls)
        if (known == call) return true;
    return false;
}

// True for a call whose failure the service keeps until it reads its settings again.
inline bool HealsAtNextRead(const std::string& call) { return call == "RegOpenKeyExW" || call == "RegQueryValueExW"; }

}  // namespace qvsimcheck
