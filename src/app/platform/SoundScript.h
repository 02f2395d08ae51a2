// The device's sound-script library "Velsona.dll": its three entry points as
// GetProcAddressW returns them, and the in-process COM class that has to exist
// before the library is loaded. The library plays files, vibration and
// silence by a named sound script; it returns at once and the sound goes on
// until it is stopped.
#pragma once

#include "app/platform/Types.h"

#define VELSONA_LIBRARY_NAME u"Velsona.dll"
#define VELSONA_PLAY_SOUND_SCRIPT "PlaySoundScript"
#define VELSONA_STOP_EVENT_SOUNDS "StopEventSounds"
#define VELSONA_VALIDATE_SOUND "ValidateSound"

// Starts pszSound ("*vibrate*", "*none*" or a file path) by the sound script
// pszScript for the event pszEvent. dwEventParam is the script's own number
// for the event; dwReserved is 0.
typedef HRESULT(WINAPI* PFN_PLAYSOUNDSCRIPT)(LPCWSTR pszSound, LPCWSTR pszScript, LPCWSTR pszEvent,
                                             DWORD dwEventParam, DWORD dwReserved);
// Silences everything PlaySoundScript started.
typedef HRESULT(WINAPI* PFN_STOPEVENTSOUNDS)();
// Whether pszSound can be played: a negative status means it cannot. The
// other arguments are 0.
typedef HRESULT(WINAPI* PFN_VALIDATESOUND)(DWORD dwFlags, LPCWSTR pszSound, DWORD dwReserved1, DWORD dwReserved2);

// The library's COM class and the interface asked of it.
inline constexpr CLSID CLSID_VelsonaSoundEngine = {
    0x245F94CF, 0xDD9C, 0x46F9, {0xB4, 0xC8, 0xD2, 0xB1, 0x4A, 0x87, 0x78, 0x93}};
inline constexpr IID IID_IVelsonaSoundEngine = {
    0x66FE27E3, 0xBC32, 0x493D, {0x85, 0xC0, 0xCB, 0xCC, 0x72, 0xC2, 0xAD, 0x1C}};
