/*
 * Loads the sound-script library once and forwards play, stop and validity requests to its entry
 * points. GetInstance creates the object and runs _Load, which fills the function pointers; each
 * operation checks its own pointer before the call, so a partly loaded library still serves what
 * it has. The ring-tone readers go to the registry on each call and keep nothing, so a changed
 * setting counts from the next sound.
 */
#include "sound/SoundScriptLibrary.h"

#include "app/Trace.h"
#include "sound/SoundTypes.h"

namespace {

#define RINGTONE_KEY u"ControlPanel\\Sounds\\RingTone0"
constexpr UINT kRingToneTextChars = 128;

// The library's COM object: the process's one reference, never released.
void NeverRelease(void*) {}

IUnknown*& SoundEngineRef() {
    // The address of this static is the slot's key; its value is not used.
    static constexpr char s_key = 0;
    // Returned by reference, so that _Load can store the new object straight into the slot.
    return *reinterpret_cast<IUnknown**>(ProcessLocalSlot(&s_key, &NeverRelease));
}

// An entry point of the library in the type it has; null when it is missing.
template <class PFN>
PFN LookUp(HMODULE hModule, LPCWSTR pszName) {
    FARPROC pfn = GetProcAddressW(hModule, pszName);
    if (pfn == nullptr) {
        Trace(TraceLevel::AE, u"GetProcAddress(%s) failed, error = %d", pszName, static_cast<int>(GetLastError()));
        return nullptr;
    }
    // PFN must match the entry point's real signature, because the cast checks nothing.
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(pfn));
}

}  // namespace

CSoundScriptLibrary* CSoundScriptLibrary::GetInstance() {
    CSoundScriptLibrary*& pInstance = ProcessLocal<CSoundScriptLibrary>::Ref();
    if (pInstance == nullptr) {
        pInstance = new CSoundScriptLibrary();
        // Runs only when the object is created. If loading fails, the object stays with null
        // pointers and no later call tries again.
        pInstance->_Load();
    }
    return pInstance;
}

CSoundScriptLibrary::CSoundScriptLibrary()
    : m_hModule(nullptr), m_pfnPlaySoundScript(nullptr), m_pfnStopEventSounds(nullptr), m_pfnValidateSound(nullptr) {}

void CSoundScriptLibrary::_Load() {
    IUnknown*& pEngine = SoundEngineRef();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (pEngine == nullptr) {
        void* pv = nullptr;
        // The result is not tested: on failure pv is null, the slot stays empty, and loading the
        // library below goes ahead all the same.
        CoCreateInstance(CLSID_VelsonaSoundEngine, nullptr, CLSCTX_INPROC_SERVER, IID_IVelsonaSoundEngine, &pv);
        pEngine = static_cast<IUnknown*>(pv);
    }

    m_hModule = LoadLibraryW(VELSONA_LIBRARY_NAME);
    if (m_hModule == nullptr) {
        Trace(TraceLevel::AE, u"LoadLibrary(%s) failed, error = %d", VELSONA_LIBRARY_NAME,
              static_cast<int>(GetLastError()));
        return;
    }
    // Each entry point is looked up by itself, so one missing name leaves only its own pointer
    // null.
    m_pfnPlaySoundScript = LookUp<PFN_PLAYSOUNDSCRIPT>(m_hModule, u"" VELSONA_PLAY_SOUND_SCRIPT);
    m_pfnStopEventSounds = LookUp<PFN_STOPEVENTSOUNDS>(m_hModule, u"" VELSONA_STOP_EVENT_SOUNDS);
    m_pfnValidateSound = LookUp<PFN_VALIDATESOUND>(m_hModule, u"" VELSONA_VALIDATE_SOUND);
}

void CSoundScriptLibrary::PlayAlarmScript(LPCWSTR pszSound) {
    if (m_pfnPlaySoundScript != nullptr) m_pfnPlaySoundScript(pszSound, u"as3pw3r", u"HNVALARM", 10, 0);
}

void CSoundScriptLibrary::PlayRingToneScript(LPCWSTR pszSound) {
    if (m_pfnPlaySoundScript == nullptr) return;
    // Kept in a local so that the text passed by c_str() lives until the call returns.
    const std::u16string strScript = GetRingToneScript();
    m_pfnPlaySoundScript(pszSound, strScript.c_str(), u"ringtone0", 1, 0);
}

void CSoundScriptLibrary::StopSounds() {
    if (m_pfnStopEventSounds != nullptr) m_pfnStopEventSounds();
}

BOOL CSoundScriptLibrary::IsValidSound(LPCWSTR pszSound) {
    if (m_pfnValidateSound == nullptr) return TRUE;
    // Negative results mean the sound was rejected; 0 and above count as valid.
    return m_pfnValidateSound(0, pszSound, 0, 0) >= 0;
}

// Tells the two special names apart from everything else. Only an exact match counts, so an empty
// or unfamiliar text is reported as RINGTONE_FILE, and _SetSoundName then keeps the sound it was
// given, as it also does for RINGTONE_UNKNOWN.
UINT CSoundScriptLibrary::GetRingToneKind() {
    WCHAR szSound[kRingToneTextChars] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, RINGTONE_KEY, u"Sound", szSound, kRingToneTextChars)))
        return RINGTONE_UNKNOWN;
    if (WideCompare(szSound, SOUND_NAME_NONE) == 0) return RINGTONE_NONE;
    if (WideCompare(szSound, SOUND_NAME_VIBRATE) == 0) return RINGTONE_VIBRATE;
    return RINGTONE_FILE;
}

std::u16string CSoundScriptLibrary::GetRingToneScript() {
    WCHAR szScript[kRingToneTextChars] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, RINGTONE_KEY, u"Script", szScript, kRingToneTextChars)))
        return u"apw3r";
    // The buffer is copied into the returned string, so the caller does not depend on this local
    // array.
    return szScript;
}
