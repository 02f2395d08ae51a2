/*
 * Writes the phone's state into the registry through the controller's access. Values that pack
 * several bits are read, changed and written back so that unrelated bits survive; the others are
 * simply overwritten.
 */
#include "apps/PhoneSettings.h"

#include "registry/ControllerRegistry.h"

namespace handset {

DWORD PhoneSettings::_ReadDword(HKEY root, const std::u16string& subKey, const std::u16string& name,
                                DWORD fallback) const {
    DWORD value = 0;
    return m_registry.GetDword(root, subKey, name, &value) ? value : fallback;
}

void PhoneSettings::SetCall(CallState state) {
    DWORD status = _ReadDword(HKEY_LOCAL_MACHINE, kPhoneStateKey, u"Status", 0);
    // Both bits are cleared first, so the new state replaces the old one and End needs no case of
    // its own. For example, 0x20000001 with Incoming becomes 0x00000001, then 0x00010001.
    status &= ~(kPhoneIncomingCallBit | kPhoneCallTalkingBit);
    if (state == CallState::Incoming || state == CallState::Both) status |= kPhoneIncomingCallBit;
    if (state == CallState::Talking || state == CallState::Both) status |= kPhoneCallTalkingBit;
    m_registry.SetDword(HKEY_LOCAL_MACHINE, kPhoneStateKey, u"Status", status);
}

void PhoneSettings::SetEarphone(bool plugged) {
    m_registry.SetDword(HKEY_LOCAL_MACHINE, kEarjackKey, u"EarjackStatus", plugged ? 1 : 0);
}

void PhoneSettings::SetMute(bool muted) {
    // The bit is inverted: set means sound is on. The fallback of 1 therefore stands for not
    // muted, and muting a phone without the value writes 0. A stored 7 becomes 6 when muted and 7
    // again afterwards.
    DWORD value = _ReadDword(HKEY_CURRENT_USER, kVolumeKey, u"Mute", 1);
    value = muted ? (value & ~DWORD{1}) : (value | 1);
    m_registry.SetDword(HKEY_CURRENT_USER, kVolumeKey, u"Mute", value);
}

void PhoneSettings::SetRingTone(const std::u16string& sound, const std::optional<std::u16string>& script) {
    m_registry.SetString(HKEY_CURRENT_USER, kRingToneKey, u"Sound", sound);
    if (script) m_registry.SetString(HKEY_CURRENT_USER, kRingToneKey, u"Script", *script);
}

void PhoneSettings::SetFmRegion(std::optional<DWORD> region) {
    // Deleting brings back the state of a region never set, which writing 0 would not, as the
    // value would then exist.
    if (region)
        m_registry.SetDword(HKEY_LOCAL_MACHINE, kFmPreferenceKey, u"Region", *region);
    else
        m_registry.DeleteValue(HKEY_LOCAL_MACHINE, kFmPreferenceKey, u"Region");
}

void PhoneSettings::SetOperator(DWORD code) {
    m_registry.SetDword(HKEY_LOCAL_MACHINE, kHarnovaPhoneKey, u"CSC_Operator", code);
}

void PhoneSettings::SetImeiCountry(DWORD country) {
    m_registry.SetDword(HKEY_LOCAL_MACHINE, kHarnovaPhoneKey, u"IMEICountry", country);
}

}  // namespace handset
