// CFmRadioDrvInterface: the service's side of the FM radio driver, stream
// device "FMR1:", and of the device state around it: the earphone (without
// one the FM alert falls back to a tone), the FM radio application's "RadioOn"
// value and its window. The sound manager drives it on the notifier thread,
// inside its lock; the notifier asks IsEarjackConnected when it chooses an
// alarm's sound. One per process, created on first use, never destroyed
// before the process ends.
//
// Every driver request is one DeviceIoControl whose input-buffer argument
// carries the 32-bit value itself, with input size 0 and no output. The
// driver is opened on the first request and after a request that failed.
#pragma once

#include "app/platform/Platform.h"

// The driver's control codes: device type FILE_DEVICE_UNKNOWN, METHOD_BUFFERED, FILE_ANY_ACCESS.
constexpr DWORD IOCTL_FMR_POWER_ON = CTL_CODE(FILE_DEVICE_UNKNOWN, 1, METHOD_BUFFERED, FILE_ANY_ACCESS);   // region
constexpr DWORD IOCTL_FMR_POWER_OFF = CTL_CODE(FILE_DEVICE_UNKNOWN, 2, METHOD_BUFFERED, FILE_ANY_ACCESS);  // region
constexpr DWORD IOCTL_FMR_SET_FREQUENCY = CTL_CODE(FILE_DEVICE_UNKNOWN, 3, METHOD_BUFFERED, FILE_ANY_ACCESS);  // 10 kHz units
constexpr DWORD IOCTL_FMR_SET_LEVEL = CTL_CODE(FILE_DEVICE_UNKNOWN, 8, METHOD_BUFFERED, FILE_ANY_ACCESS);  // level x 5
// Set-up requests, each with 1, sent in the order 11, 12, 10.
constexpr DWORD IOCTL_FMR_SETUP_10 = CTL_CODE(FILE_DEVICE_UNKNOWN, 10, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_FMR_SETUP_11 = CTL_CODE(FILE_DEVICE_UNKNOWN, 11, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_FMR_SETUP_12 = CTL_CODE(FILE_DEVICE_UNKNOWN, 12, METHOD_BUFFERED, FILE_ANY_ACCESS);

// No region: "Region" cannot be read (or holds this value).
constexpr DWORD FM_REGION_NONE = 0xFFFFFFFF;
// The level an alert plays at.
constexpr DWORD FM_ALARM_LEVEL = 6;
// Messages to the FM radio application's window: give way, come back.
constexpr UINT WM_FMRADIO_SUSPEND = WM_APP + 103;
constexpr UINT WM_FMRADIO_RESTORE = WM_APP + 102;

// HKEY_LOCAL_MACHINE "System\State\Harnova\FMRadio\Preference" "Region", or
// FM_REGION_NONE when it cannot be read.
DWORD GetFmRegion();

class CFmRadioDrvInterface {
public:
    static CFmRadioDrvInterface* GetInstance();

    CFmRadioDrvInterface(const CFmRadioDrvInterface&) = delete;
    CFmRadioDrvInterface& operator=(const CFmRadioDrvInterface&) = delete;

    // One driver request. True when DeviceIoControl succeeded and the driver
    // did not set the returned-byte count (preset to 0xFFFFFFFF) to 0. A
    // failed DeviceIoControl closes the driver.
    BOOL DrvIoControl(DWORD dwIoControlCode, DWORD dwValue);
    // Switches the radio on for the region, sets it up, tunes it (recording
    // the frequency) and sets the alert's level; true only if every request
    // succeeded. A failure leaves the radio as far as it got.
    BOOL AlarmRadioOn(DWORD dwRegion, DWORD dwFrequency);
    // Switches the radio off and closes the driver; false when the radio was
    // not on or the request failed.
    BOOL AlarmRadioOff(DWORD dwValue);
    // With bRecord, a successful tuning is also written to "Frequency".
    BOOL SetFrequency(DWORD dwFrequency, BOOL bRecord);
    BOOL SetLevel(DWORD dwLevel);
    // The region last given to AlarmRadioOn (FM_REGION_NONE before).
    DWORD GetRegion() const { return m_dwRegion; }

    // "EarjackStatus" is a non-zero REG_DWORD.
    BOOL IsEarjackConnected();
    // The FM radio application's "RadioOn", or 0 when it cannot be read or is not a REG_DWORD.
    DWORD GetFmRadioAppRadioOn();
    // The FM radio application's window (class "FM Radio"), or null.
    HWND FindFmRadioAppWindow();

private:
    friend class ProcessLocal<CFmRadioDrvInterface>;
    CFmRadioDrvInterface();
    ~CFmRadioDrvInterface() = default;

    HANDLE m_hDevice;
    BOOL m_bRadioOn;
    DWORD m_dwRegion;
};
