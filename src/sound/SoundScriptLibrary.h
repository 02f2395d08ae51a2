// CSoundScriptLibrary: the service's hold on the device's sound-script
// library "Velsona.dll", which plays files, vibration and silence by named
// sound scripts, and the reader of the phone's own ring-tone setting. The
// sound manager is its one user, on the notifier thread. One per process,
// created on first use; loading it creates the library's COM object once,
// loads the library and looks up its three entry points. The library is
// never unloaded.
//
// When the library or an entry point cannot be found, every operation still
// returns: a play or stop does nothing, and a sound cannot be checked, so it
// counts as valid (it is not replaced by the default tone because of it).
#pragma once

#include <string>

#include "app/platform/Platform.h"

// What GetRingToneKind makes of the phone's ring tone.
constexpr UINT RINGTONE_UNKNOWN = 0;  // "Sound" cannot be read
constexpr UINT RINGTONE_FILE = 1;
constexpr UINT RINGTONE_VIBRATE = 2;  // exactly "*vibrate*"
constexpr UINT RINGTONE_NONE = 3;     // exactly "*none*"

class CSoundScriptLibrary {
public:
    static CSoundScriptLibrary* GetInstance();

    CSoundScriptLibrary(const CSoundScriptLibrary&) = delete;
    CSoundScriptLibrary& operator=(const CSoundScriptLibrary&) = delete;

    // Plays pszSound by the alarm script.
    void PlayAlarmScript(LPCWSTR pszSound);
    // Plays pszSound by the phone's ring-tone script.
    void PlayRingToneScript(LPCWSTR pszSound);
    // Silences everything the library started.
    void StopSounds();
    BOOL IsValidSound(LPCWSTR pszSound);

    // The phone's ring-tone setting, HKEY_CURRENT_USER "ControlPanel\Sounds\RingTone0".
    UINT GetRingToneKind();
    // "Script", or "apw3r" when it cannot be read.
    std::u16string GetRingToneScript();

private:
    friend class ProcessLocal<CSoundScriptLibrary>;
    CSoundScriptLibrary();
    ~CSoundScriptLibrary() = default;

    void _Load();

    HMODULE m_hModule;
    PFN_PLAYSOUNDSCRIPT m_pfnPlaySoundScript;
    PFN_STOPEVENTSOUNDS m_pfnStopEventSounds;
    PFN_VALIDATESOUND m_pfnValidateSound;
};
