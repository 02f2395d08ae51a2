// The FM radio driver behind the stream device "FMR1:". It carries out the
// control requests the alarm service sends (switch on for a region, three
// set-up requests, tune, set the level, switch off) and keeps whether the
// radio is on, where it is tuned and at what level, for the controller to
// read. Each request passes its 32-bit value in place of the input buffer.
//
// A request the driver carries out leaves the returned-byte count as the
// caller preset it (there is no output); one it cannot carry out (an unknown
// code, or anything but switching on while the radio is off) sets the count
// to 0. Both answers are a successful DeviceIoControl.
//
// Events: "radio on FREQUENCY" when the radio is tuned while on (FREQUENCY in
// units of 10 kHz, unsigned decimal, as the driver received it) and
// "radio off" when it is switched off.
#pragma once

#include <vector>

#include "devices/DevicesHost.h"
#include "devices/StreamDevice.h"

namespace handset {

constexpr DWORD kFmRadioSwitchOn = CTL_CODE(FILE_DEVICE_UNKNOWN, 1, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD kFmRadioSwitchOff = CTL_CODE(FILE_DEVICE_UNKNOWN, 2, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD kFmRadioTune = CTL_CODE(FILE_DEVICE_UNKNOWN, 3, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD kFmRadioLevel = CTL_CODE(FILE_DEVICE_UNKNOWN, 8, METHOD_BUFFERED, FILE_ANY_ACCESS);
// Set-up requests, named by function number; the service sends 11, 12, then 10.
constexpr DWORD kFmRadioSetUp10 = CTL_CODE(FILE_DEVICE_UNKNOWN, 10, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD kFmRadioSetUp11 = CTL_CODE(FILE_DEVICE_UNKNOWN, 11, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD kFmRadioSetUp12 = CTL_CODE(FILE_DEVICE_UNKNOWN, 12, METHOD_BUFFERED, FILE_ANY_ACCESS);

class FmRadioDriver : public StreamDevice {
public:
    struct Request {
        DWORD code;
        DWORD value;
        bool operator==(const Request&) const = default;
    };

    explicit FmRadioDriver(DevicesHost& host) : m_host(host) {}

    BOOL IoControl(DWORD code, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer, DWORD outSize,
                   DWORD* bytesReturned) override;

    bool IsOn() const { return m_on; }
    DWORD Region() const { return m_region; }
    bool IsTuned() const { return m_tuned; }
    DWORD Frequency() const { return m_frequency; }
    DWORD Level() const { return m_level; }  // the value of the last level request
    // Every request received, in order, carried out or not.
    const std::vector<Request>& Requests() const { return m_requests; }
    void ClearRequests() { m_requests.clear(); }

private:
    bool _CarryOut(DWORD code, DWORD value);

    DevicesHost& m_host;
    bool m_on = false;
    DWORD m_region = 0;
    bool m_tuned = false;
    DWORD m_frequency = 0;
    DWORD m_level = 0;
    std::vector<Request> m_requests;
};

}  // namespace handset
