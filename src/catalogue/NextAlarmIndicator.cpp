// The shell shows that an alarm is set while HKEY_CURRENT_USER
// "System\State\Shell\Alarms" holds a "Next" value. The service creates it (8
// zero bytes of REG_BINARY) when an alarm is on and it is missing, and deletes
// one that holds no time when no alarm is on; a "Next" with both halves set
// belongs to whoever wrote it. Running it twice changes nothing the second
// time, so the callback its own change provokes ends there.
#include "app/Trace.h"
#include "catalogue/AlarmSettings.h"

namespace {

constexpr DWORD kNextBytes = 8;

DWORD Half(const BYTE* pb) {
    return static_cast<DWORD>(pb[0]) | static_cast<DWORD>(pb[1]) << 8 | static_cast<DWORD>(pb[2]) << 16 |
           static_cast<DWORD>(pb[3]) << 24;
}

}  // namespace

void AlarmSettingList::UpdateActiveAlarmFlag() {
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, QV_SHELL_ALARMS_KEY, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) {
        DWORD dwDisposition = 0;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, QV_SHELL_ALARMS_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &hKey, &dwDisposition) != ERROR_SUCCESS) {
            Trace(TraceLevel::AE, u"Fail to create 'System\\State\\Shell\\Alarms'");
            return;
        }
        Trace(TraceLevel::AI, u"Created 'System\\State\\Shell\\Alarms'");
    }

    const bool bActive = HasActiveAlarm();

    BYTE abNext[kNextBytes] = {};
    DWORD cbNext = kNextBytes;
    DWORD dwType = REG_NONE;
    const LONG lRead = RegQueryValueExW(hKey, u"Next", nullptr, &dwType, abNext, &cbNext);

    if (lRead == ERROR_SUCCESS && dwType == REG_BINARY) {
        if (!bActive && (Half(abNext) == 0 || Half(abNext + 4) == 0)) {
            RegDeleteValueW(hKey, u"Next");
            Trace(TraceLevel::AI, u"Delete active alarm flag by Quorvale.exe");
        }
    } else if (bActive) {
        // Only a missing value, or one of another type that fit the buffer,
        // is (re)written, from the buffer and with the size it holds. A value
        // longer than the buffer, or one that could not be read for another
        // reason, is left alone.
        DWORD cbWrite = 0;
        bool bWrite = false;
        if (lRead == ERROR_FILE_NOT_FOUND) {
            for (BYTE& b : abNext) b = 0;
            cbWrite = kNextBytes;
            bWrite = true;
        } else if (lRead == ERROR_SUCCESS && cbNext <= kNextBytes) {
            cbWrite = cbNext;
            bWrite = true;
        }
        if (bWrite) {
            RegSetValueExW(hKey, u"Next", 0, REG_BINARY, abNext, cbWrite);
            Trace(TraceLevel::AI, u"Set active alarm flag by Quorvale.exe");
        }
    }

    RegCloseKey(hKey);
}
