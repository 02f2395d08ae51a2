#include "PhoneSettings.h"

#include <vector>

#include "../registry/Registry.h"

namespace handset {

void WriteStateDword(Registry& registry, HKEY root, const std::u16string& subKey, const std::u16string& name,
                     DWORD value) {
    std::vector<BYTE> data = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                              static_cast<BYTE>(value >> 24)};
    registry.SetValue(root, subKey, name, REG_DWORD, data);
}

DWORD PhoneSettings::_ReadDword(HKEY root, const std::u16string& subKey, const std::u16string& name,
                                DWORD fallback) const {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!m_registry.GetValue(root, subKey, name, &type, &data) || type != REG_DWORD || data.size() != 4)
        return fallback;
    return static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16 |
           static_cast<DWORD>(data[3]) << 24;
}

void PhoneSettings::_WriteString(HKEY root, const std::u16string& subKey, const std::u16string& name,
                                 const std::u16string& text) {
    std::vector<BYTE> data;
    for (char16_t c : text) {
        data.push_back(static_cast<BYTE>(c & 0xFF));
        data.push_back(static_cast<BYTE>(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    m_registry.SetValue(root, subKey, name, REG_SZ, data);
}

void PhoneSettings::SetCall(CallState state) {
    DWORD status = _ReadDword(HKEY_LOCAL_MACHINE, kPhoneStateKey, u"Status", 0);
    status &= ~(kPhoneIncomingCallBit | kPhoneCallTalkingBit);
    if (state == CallState::Incoming || state == CallState::Both) status |= kPhoneIncomingCallBit;
    if (state == CallState::Talking || state == CallState::Both) status |= kPhoneCallTalkingBit;
    WriteStateDword(m_registry, HKEY_LOCAL_MACHINE, kPhoneStateKey, u"Status", status);
}

void PhoneSettings::SetEarphone(bool plugged) {
    WriteStateDword(m_registry, HKEY_LOCAL_MACHINE, kEarjackKey, u"EarjackStatus", plugged ? 1 : 0);
}

void PhoneSettings::SetMute(bool muted) {
    DWORD value = _ReadDword(HKEY_CURRENT_USER, kVolumeKey, u"Mute", 1);
    value = muted ? (value & ~DWORD{1}) : (value | 1);
    WriteStateDword(m_registry, HKEY_CURRENT_USER, kVolumeKey, u"Mute", value);
}

void PhoneSettings::SetRingTone(const std::u16string& sound, const std::optional<std::u16string>& script) {
    _WriteString(HKEY_CURRENT_USER, kRingToneKey, u"Sound", sound);
    if (script) _WriteString(HKEY_CURRENT_USER, kRingToneKey, u"Script", *script);
}

void PhoneSettings::SetFmRegion(std::optional<DWORD> region) {
    if (region)
        WriteStateDword(m_registry, HKEY_LOCAL_MACHINE, kFmPreferenceKey, u"Region", *region);
    else
        m_registry.DeleteValue(HKEY_LOCAL_MACHINE, kFmPreferenceKey, u"Region");
}

void PhoneSettings::SetOperator(DWORD code) {
    WriteStateDword(m_registry, HKEY_LOCAL_MACHINE, kHarnovaPhoneKey, u"CSC_Operator", code);
}

}  // namespace handset
