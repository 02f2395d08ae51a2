/*
 * Logs each control request, then applies it to a small on/off state. IoControl records the
 * request before _CarryOut judges it, and a refusal shows only in the zeroed byte count, since the
 * result is TRUE either way.
 */
#include "devices/FmRadioDriver.h"

#include <string>

namespace handset {

BOOL FmRadioDriver::IoControl(DWORD code, LPVOID inBuffer, DWORD, LPVOID, DWORD, DWORD* bytesReturned) {
    // The pointer's own bits are the value, so it is never dereferenced and null simply means 0.
    const DWORD value = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(inBuffer));
    m_requests.push_back(Request{code, value});
    if (!_CarryOut(code, value) && bytesReturned != nullptr) *bytesReturned = 0;
    return TRUE;
}

bool FmRadioDriver::_CarryOut(DWORD code, DWORD value) {
    // Handled ahead of the m_on test because it is the one request accepted while off. Repeated
    // while on, it drops the tuning but keeps the last frequency and level.
    if (code == kFmRadioSwitchOn) {
        m_on = true;
        m_region = value;
        m_tuned = false;
        return true;
    }
    if (!m_on) return false;
    switch (code) {
    case kFmRadioSwitchOff:
        m_on = false;
        m_tuned = false;
        m_host.Event("radio off");
        return true;
    case kFmRadioTune:
        m_tuned = true;
        m_frequency = value;
        m_host.Event("radio on " + std::to_string(value));
        return true;
    case kFmRadioLevel:
        m_level = value;
        return true;
    case kFmRadioSetUp11:
    case kFmRadioSetUp12:
    case kFmRadioSetUp10:
        return true;
    default:
        return false;
    }
}

}  // namespace handset
