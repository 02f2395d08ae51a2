// The entry points of "Velsona.dll", the seam's sound-script calls, as the
// handset implements them: thin wrappers over the SoundLibrary, which
// registers them as its module. Faults: "PlaySoundScript", "StopEventSounds"
// and "ValidateSound" fail with E_FAIL and change nothing.
#include "Handset.h"
#include "devices/Devices.h"
#include "devices/SoundLibrary.h"
#include "faults/CallFaults.h"
#include "kernel/PlatformCall.h"

namespace handset {

namespace {

// An entry point as the module table keeps it; void(*)() converts to and
// from any function type without a warning.
template <class F>
FARPROC AsExport(F* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

SoundLibrary& Library() { return Current().devices().soundLibrary(); }

HRESULT WINAPI ExportPlaySoundScript(LPCWSTR sound, LPCWSTR script, LPCWSTR event, DWORD eventParam, DWORD reserved) {
    const PlatformCall call;
    if (CallFails("PlaySoundScript")) return E_FAIL;
    return Library().PlaySoundScript(sound, script, event, eventParam, reserved);
}

HRESULT WINAPI ExportStopEventSounds() {
    const PlatformCall call;
    if (CallFails("StopEventSounds")) return E_FAIL;
    return Library().StopEventSounds();
}

HRESULT WINAPI ExportValidateSound(DWORD flags, LPCWSTR sound, DWORD reserved1, DWORD reserved2) {
    const PlatformCall call;
    if (CallFails("ValidateSound")) return E_FAIL;
    return Library().ValidateSound(flags, sound, reserved1, reserved2);
}

}  // namespace

std::map<std::string, FARPROC> SoundScriptExports() {
    return {{VELSONA_PLAY_SOUND_SCRIPT, AsExport(&ExportPlaySoundScript)},
            {VELSONA_STOP_EVENT_SOUNDS, AsExport(&ExportStopEventSounds)},
            {VELSONA_VALIDATE_SOUND, AsExport(&ExportValidateSound)}};
}

}  // namespace handset
