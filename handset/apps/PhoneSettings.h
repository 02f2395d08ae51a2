// The phone's own settings and state values that the alarm service reads:
// the call state, the earphone, the mute setting, the ring-tone setting, the
// FM radio region, the operator code and the IMEI's country. The controller
// (qvsim or a test) changes them as the phone's dialler, control panel and
// drivers would; each
// write is a controller write, so it fires the registry's watches and
// prints no event line. A value that was never written is missing, and the
// service treats it as its reader says (a missing "Mute" reads as not muted,
// a missing "Status" as no call).
#pragma once

#include <optional>
#include <string>

#include "app/platform/Platform.h"

namespace handset {

class ControllerRegistry;

// Where the values live.
inline constexpr char16_t kPhoneStateKey[] = u"System\\State\\Phone";                       // HKLM "Status"
inline constexpr char16_t kEarjackKey[] = u"System\\State\\Harnova\\Earjack";               // HKLM "EarjackStatus"
inline constexpr char16_t kVolumeKey[] = u"ControlPanel\\Volume";                           // HKCU "Mute"
inline constexpr char16_t kRingToneKey[] = u"ControlPanel\\Sounds\\RingTone0";              // HKCU "Sound", "Script"
inline constexpr char16_t kFmRadioKey[] = u"System\\State\\Harnova\\FMRadio";               // HKLM "RadioOn", "Frequency"
inline constexpr char16_t kFmPreferenceKey[] = u"System\\State\\Harnova\\FMRadio\\Preference";  // HKLM "Region"
inline constexpr char16_t kHarnovaPhoneKey[] = u"System\\State\\Harnova\\Phone";            // HKLM "CSC_Operator", "IMEICountry"
inline constexpr char16_t kMediaPlayerKey[] = u"System\\State\\Harnova\\WMP";               // HKLM "PlayStatus"

// The two bits of "Status" that tell a call.
constexpr DWORD kPhoneIncomingCallBit = 0x00010000;
constexpr DWORD kPhoneCallTalkingBit = 0x20000000;

enum class CallState { Incoming, Talking, Both, End };

class PhoneSettings {
public:
    explicit PhoneSettings(ControllerRegistry& registry) : m_registry(registry) {}

    // Sets the two call bits of "Status" as asked and keeps its other bits.
    void SetCall(CallState state);
    void SetEarphone(bool plugged);
    // Muted: bit 0 of "Mute" clear; not muted: bit 0 set. The other bits stay.
    void SetMute(bool muted);
    // Writes "Sound", and "Script" when one is given (else "Script" stays as it is).
    void SetRingTone(const std::u16string& sound, const std::optional<std::u16string>& script);
    // A region writes "Region"; none deletes it.
    void SetFmRegion(std::optional<DWORD> region);
    void SetOperator(DWORD code);
    // "IMEICountry": the country part of the phone's IMEI.
    void SetImeiCountry(DWORD country);

private:
    // The DWORD value, or fallback when it is missing or not a DWORD.
    DWORD _ReadDword(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD fallback) const;

    ControllerRegistry& m_registry;
};

}  // namespace handset
