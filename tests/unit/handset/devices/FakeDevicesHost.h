// A stand-in for the rest of the handset, for the devices' tests: it keeps
// the event lines the devices print.
#pragma once

#include <string>
#include <vector>

#include "devices/DevicesHost.h"

namespace handset::testing {

class FakeDevicesHost : public DevicesHost {
public:
    void Event(const std::string& what) override { events.push_back(what); }

    std::vector<std::string> events;
};

}  // namespace handset::testing
