// The phone's libraries the service loads by name, which the desktop does not
// have: the sound-script library "Velsona.dll" (its COM class too) and the
// journal-hook entry points of "coredll.dll". LoadLibraryW hands out a module
// handle of the shim's own for each; GetProcAddressW finds their entry points
// there and every other name in the real module. The sound library writes
// what it plays as the handset's "sound" events; the journal hook is kept but
// no input reaches it under the bridge.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "PhoneOutput.h"
#include "Win32Imports.h"
#include "app/platform/JournalHook.h"
#include "text/Utf.h"

namespace {

struct PhoneModule {
    const char16_t* pszName;
    int unused;
};
PhoneModule g_velsona{VELSONA_LIBRARY_NAME, 0};
PhoneModule g_coredll{u"coredll.dll", 0};

HMODULE HandleOf(PhoneModule& module) { return reinterpret_cast<HMODULE>(&module); }

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
               return fold(x) == fold(y);
           });
}

PhoneModule* PhoneModuleNamed(LPCWSTR name) {
    if (name == nullptr) return nullptr;
    for (PhoneModule* module : {&g_velsona, &g_coredll})
        if (SameNameIgnoringCase(name, module->pszName)) return module;
    return nullptr;
}

PhoneModule* PhoneModuleOf(HMODULE hModule) {
    for (PhoneModule* module : {&g_velsona, &g_coredll})
        if (hModule == HandleOf(*module)) return module;
    return nullptr;
}

// ---- "Velsona.dll" ------------------------------------------------------------

std::atomic<bool> g_soundAudible{false};

bool IsSpecialSound(std::u16string_view sound) { return sound == u"*vibrate*" || sound == u"*none*"; }

HRESULT WINAPI ShimPlaySoundScript(LPCWSTR pszSound, LPCWSTR pszScript, LPCWSTR pszEvent, DWORD, DWORD) {
    if (pszSound == nullptr || pszScript == nullptr || pszEvent == nullptr) return E_INVALIDARG;
    g_soundAudible = true;
    bridge::PrintEvent("sound \"" + handset::ToUtf8(pszSound) + "\" " + handset::ToUtf8(pszScript) + " " +
                       handset::ToUtf8(pszEvent));
    return S_OK;
}

HRESULT WINAPI ShimStopEventSounds() {
    if (g_soundAudible.exchange(false)) bridge::PrintEvent("sound stop");
    return S_OK;
}

// The sound files of the handset's first start, all playable.
HRESULT WINAPI ShimValidateSound(DWORD, LPCWSTR pszSound, DWORD, DWORD) {
    if (pszSound == nullptr || pszSound[0] == 0) return E_INVALIDARG;
    if (IsSpecialSound(pszSound)) return S_OK;
    for (const char16_t* known : {u"\\Windows\\Harnova Tune .mp3", u"\\Windows\\Alarm_128.mp3"})
        if (SameNameIgnoringCase(pszSound, known)) return S_OK;
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

// The library's COM class: an object that only answers for itself.
struct CSoundEngine final : IUnknown {
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
        if (ppvObject == nullptr) return E_INVALIDARG;
        static constexpr IID kIidUnknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
        if (!IsEqualGUID(riid, IID_IVelsonaSoundEngine) && !IsEqualGUID(riid, kIidUnknown)) {
            *ppvObject = nullptr;
            return E_NOINTERFACE;
        }
        *ppvObject = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};
CSoundEngine g_soundEngine;

// ---- "coredll.dll" --------------------------------------------------------------

std::atomic<HOOKPROC> g_journalHook{nullptr};

HHOOK WINAPI ShimQASetWindowsJournalHook(int nFilterType, HOOKPROC pfnFilterProc, EVENTMSG*) {
    if (nFilterType != WH_JOURNALRECORD || pfnFilterProc == nullptr) return nullptr;
    g_journalHook = pfnFilterProc;
    return reinterpret_cast<HHOOK>(&g_journalHook);
}

BOOL WINAPI ShimQAUnhookWindowsJournalHook(int nFilterType) {
    if (nFilterType != WH_JOURNALRECORD) return FALSE;
    return g_journalHook.exchange(nullptr) != nullptr;
}

LRESULT WINAPI ShimCallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }

template <class F>
FARPROC AsFarProc(F* pfn) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(pfn));
}

FARPROC FindPhoneExport(const PhoneModule& module, std::u16string_view name) {
    if (&module == &g_velsona) {
        if (name == u"" VELSONA_PLAY_SOUND_SCRIPT) return AsFarProc(&ShimPlaySoundScript);
        if (name == u"" VELSONA_STOP_EVENT_SOUNDS) return AsFarProc(&ShimStopEventSounds);
        if (name == u"" VELSONA_VALIDATE_SOUND) return AsFarProc(&ShimValidateSound);
    } else {
        if (name == u"QASetWindowsJournalHook") return AsFarProc(&ShimQASetWindowsJournalHook);
        if (name == u"QAUnhookWindowsJournalHook") return AsFarProc(&ShimQAUnhookWindowsJournalHook);
        if (name == u"CallNextHookEx") return AsFarProc(&ShimCallNextHookEx);
    }
    Win32_SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

}  // namespace

HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
    if (PhoneModule* module = PhoneModuleNamed(lpLibFileName)) return HandleOf(*module);
    return Win32_LoadLibraryW(lpLibFileName);
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    if (PhoneModuleOf(hLibModule) != nullptr) return TRUE;
    return Win32_FreeLibrary(hLibModule);
}

FARPROC WINAPI GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName) {
    if (lpProcName == nullptr) return nullptr;
    if (PhoneModule* module = PhoneModuleOf(hModule)) return FindPhoneExport(*module, lpProcName);
    // The desktop looks entry points up by their ASCII names.
    std::string name;
    for (const char16_t* p = lpProcName; *p != 0; ++p) {
        if (*p > 0x7F) return nullptr;
        name += static_cast<char>(*p);
    }
    return Win32_GetProcAddress(hModule, name.c_str());
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
    if (IsEqualGUID(rclsid, CLSID_VelsonaSoundEngine)) {
        if (ppv == nullptr) return E_INVALIDARG;
        return g_soundEngine.QueryInterface(riid, ppv);
    }
    return Win32_CoCreateInstance(rclsid, pUnkOuter, dwClsContext, riid, ppv);
}
