// The devices of the phone: the stream-device table behind CreateFileW and
// DeviceIoControl (the FM radio driver "FMR1:" is its one device), and the
// sound-script library "Velsona.dll". The handset core creates it once;
// platform calls and the controller reach the devices through it. The devices
// reach the rest of the handset only through the DevicesHost they are given.
// A process's end costs them nothing: its device handles go with its handle
// table, and the devices keep their state.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "devices/DevicesHost.h"
#include "devices/FmRadioDriver.h"
#include "devices/SoundLibrary.h"

namespace handset {

class Devices {
public:
    explicit Devices(DevicesHost& host);
    Devices(const Devices&) = delete;
    Devices& operator=(const Devices&) = delete;

    // ---- the stream-device table -------------------------------------------
    // Adds a device, or puts one in the place of the device of that name
    // (names compare without regard to letter case, "FMR1:" = "fmr1:").
    void AddStreamDevice(const std::u16string& name, std::shared_ptr<StreamDevice> device);
    std::shared_ptr<StreamDevice> FindStreamDevice(std::u16string_view name) const;
    // How many times CreateFileW opened the device of that name.
    unsigned OpenCount(std::u16string_view name) const;
    void CountOpen(std::u16string_view name);

    SoundLibrary& soundLibrary() { return m_soundLibrary; }
    FmRadioDriver& fmRadio() { return *m_fmRadio; }

private:
    struct Entry {
        std::shared_ptr<StreamDevice> device;
        unsigned opens = 0;
    };

    SoundLibrary m_soundLibrary;
    std::shared_ptr<FmRadioDriver> m_fmRadio;
    std::map<std::u16string, Entry> m_streamDevices;  // by folded name
};

}  // namespace handset
