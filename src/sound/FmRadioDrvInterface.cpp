/*
 * Wraps the FM radio driver behind a handle opened on demand, and reads the registry state around
 * it. Every driver call goes through DrvIoControl, which opens the device if needed and drops the
 * handle when a request fails. AlarmRadioOn must succeed in its power-on step before SetFrequency
 * or SetLevel will do anything, because both check m_bRadioOn. AlarmRadioOff clears that flag and
 * closes the handle, ready for the next alert.
 */
#include "sound/FmRadioDrvInterface.h"

namespace {

#define FMRADIO_KEY u"System\\State\\Harnova\\FMRadio"
#define FMRADIO_PREFERENCE_KEY u"System\\State\\Harnova\\FMRadio\\Preference"
#define EARJACK_KEY u"System\\State\\Harnova\\Earjack"

// A REG_DWORD of 4 bytes under HKEY_LOCAL_MACHINE, read through an opened key.
bool QueryLocalMachineDword(LPCWSTR pszKey, LPCWSTR pszValue, DWORD* pdwValue) {
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, pszKey, 0, KEY_READ | KEY_WRITE, &hKey) != ERROR_SUCCESS) return false;
    DWORD dwType = 0;
    DWORD dwValue = 0;
    DWORD cbData = sizeof dwValue;
    const LONG lResult =
        RegQueryValueExW(hKey, pszValue, nullptr, &dwType, reinterpret_cast<LPBYTE>(&dwValue), &cbData);
    RegCloseKey(hKey);
    // A value of another type or size is refused, and the caller's variable is then left as it
    // was.
    if (lResult != ERROR_SUCCESS || dwType != REG_DWORD || cbData != sizeof dwValue) return false;
    *pdwValue = dwValue;
    return true;
}

}  // namespace

DWORD GetFmRegion() {
    DWORD dwRegion = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, FMRADIO_PREFERENCE_KEY, u"Region", &dwRegion)))
        return FM_REGION_NONE;
    return dwRegion;
}

CFmRadioDrvInterface* CFmRadioDrvInterface::GetInstance() {
    CFmRadioDrvInterface*& pInstance = ProcessLocal<CFmRadioDrvInterface>::Ref();
    if (pInstance == nullptr) pInstance = new CFmRadioDrvInterface();
    return pInstance;
}

CFmRadioDrvInterface::CFmRadioDrvInterface() : m_hDevice(nullptr), m_bRadioOn(FALSE), m_dwRegion(FM_REGION_NONE) {}

BOOL CFmRadioDrvInterface::DrvIoControl(DWORD dwIoControlCode, DWORD dwValue) {
    if (m_hDevice == nullptr) {
        HANDLE hDevice = CreateFileW(u"FMR1:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, which must not reach m_hDevice:
        // there, null alone means closed.
        if (hDevice == INVALID_HANDLE_VALUE || hDevice == nullptr) return FALSE;
        m_hDevice = hDevice;
    }
    DWORD dwReturned = 0xFFFFFFFF;
    if (!DeviceIoControl(m_hDevice, dwIoControlCode, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(dwValue)), 0,
                         nullptr, 0, &dwReturned, nullptr)) {
        // Forgetting the handle makes the next request open the device afresh instead of reusing
        // one that failed.
        CloseHandle(m_hDevice);
        m_hDevice = nullptr;
        return FALSE;
    }
    // A count of 0 is reported as failure too, but the handle stays open in that case.
    return dwReturned != 0;
}

BOOL CFmRadioDrvInterface::AlarmRadioOn(DWORD dwRegion, DWORD dwFrequency) {
    // Stored before the first request, so GetRegion returns this region even if switching on
    // fails.
    m_dwRegion = dwRegion;
    if (!DrvIoControl(IOCTL_FMR_POWER_ON, dwRegion)) return FALSE;
    // Set as soon as the power is on: the tuning and level steps below refuse to run without it,
    // and after a later failure AlarmRadioOff can still switch the radio off.
    m_bRadioOn = TRUE;
    // The requests run left to right and stop at the first one that fails.
    if (!DrvIoControl(IOCTL_FMR_SETUP_11, 1) || !DrvIoControl(IOCTL_FMR_SETUP_12, 1) ||
        !DrvIoControl(IOCTL_FMR_SETUP_10, 1))
        return FALSE;
    if (!SetFrequency(dwFrequency, TRUE)) return FALSE;
    return SetLevel(FM_ALARM_LEVEL);
}

BOOL CFmRadioDrvInterface::AlarmRadioOff(DWORD dwValue) {
    if (!m_bRadioOn) return FALSE;
    // On failure m_bRadioOn stays TRUE, so a later call can try again.
    if (!DrvIoControl(IOCTL_FMR_POWER_OFF, dwValue)) return FALSE;
    m_bRadioOn = FALSE;
    // The handle cannot be null here, since the power-off request has just succeeded through it.
    CloseHandle(m_hDevice);
    m_hDevice = nullptr;
    return TRUE;
}

BOOL CFmRadioDrvInterface::SetFrequency(DWORD dwFrequency, BOOL bRecord) {
    if (!m_bRadioOn) return FALSE;
    if (!DrvIoControl(IOCTL_FMR_SET_FREQUENCY, dwFrequency)) return FALSE;
    // Recording is best effort: the radio is already tuned, so a registry failure does not change
    // the result.
    if (bRecord) {
        HKEY hKey = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, FMRADIO_KEY, 0, KEY_READ | KEY_WRITE, &hKey) == ERROR_SUCCESS) {
            RegSetValueExW(hKey, u"Frequency", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwFrequency),
                           sizeof dwFrequency);
            RegCloseKey(hKey);
        }
    }
    return TRUE;
}

BOOL CFmRadioDrvInterface::SetLevel(DWORD dwLevel) {
    if (!m_bRadioOn) return FALSE;
    // The driver takes five times the level: FM_ALARM_LEVEL, 6, is sent as 30.
    return DrvIoControl(IOCTL_FMR_SET_LEVEL, dwLevel * 5);
}

BOOL CFmRadioDrvInterface::IsEarjackConnected() {
    DWORD dwStatus = 0;
    return QueryLocalMachineDword(EARJACK_KEY, u"EarjackStatus", &dwStatus) && dwStatus != 0;
}

DWORD CFmRadioDrvInterface::GetFmRadioAppRadioOn() {
    DWORD dwRadioOn = 0;
    return QueryLocalMachineDword(FMRADIO_KEY, u"RadioOn", &dwRadioOn) ? dwRadioOn : 0;
}

HWND CFmRadioDrvInterface::FindFmRadioAppWindow() { return FindWindowW(u"FM Radio", nullptr); }
