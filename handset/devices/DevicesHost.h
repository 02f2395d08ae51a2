// The devices' window on the rest of the handset: where their event lines go
// ("sound ...", "radio ..."). The handset core implements it
// (HandsetDevicesHost, which also makes "Velsona.dll" and its COM class
// reachable); tests give the devices a fake one, so the sound library and the
// radio driver are exercised on their own.
#pragma once

#include <string>

namespace handset {

// What the devices need from the rest of the handset.
class DevicesHost {
public:
    virtual ~DevicesHost() = default;
    virtual void Event(const std::string& what) = 0;  // prints "@ <time> what"
};

}  // namespace handset
