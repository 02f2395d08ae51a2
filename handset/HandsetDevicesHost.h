// The devices' view of the rest of the handset. It also makes the sound-script
// library reachable: "Velsona.dll" with its entry points, and the library's
// COM class for CoCreateInstance. The handset core makes one just before the
// devices and drops it just after.
#pragma once

#include "devices/DevicesHost.h"

namespace handset {

class Handset;

class HandsetDevicesHost : public DevicesHost {
public:
    explicit HandsetDevicesHost(Handset& handset);
    HandsetDevicesHost(const HandsetDevicesHost&) = delete;
    HandsetDevicesHost& operator=(const HandsetDevicesHost&) = delete;

    void Event(const std::string& what) override;

private:
    Handset& m_handset;
};

}  // namespace handset
