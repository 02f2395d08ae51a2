/*
 * Keeps a table of sound files and the single audible sound, and tells the host when that sound
 * starts or is stopped. ValidateSound answers from the table, while PlaySoundScript never consults
 * it, so a sound can start whether or not it would validate.
 */
#include "devices/SoundLibrary.h"

#include "text/AsciiCase.h"
#include "text/Utf.h"

namespace handset {

namespace {

constexpr IID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool IsSpecialSound(std::u16string_view sound) { return sound == u"*vibrate*" || sound == u"*none*"; }

}  // namespace

HRESULT SoundLibrary::Engine::QueryInterface(REFIID riid, void** ppvObject) {
    if (ppvObject == nullptr) return E_INVALIDARG;
    if (!IsEqualGUID(riid, IID_IVelsonaSoundEngine) && !IsEqualGUID(riid, kIidUnknown)) {
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    *ppvObject = this;
    // The pointer handed out carries its own reference, which the caller gives back with Release.
    AddRef();
    return S_OK;
}

SoundLibrary::SoundLibrary(DevicesHost& host) : m_host(host) {
    SetFile(u"\\Windows\\Harnova Tune .mp3", true);
    SetFile(u"\\Windows\\Alarm_128.mp3", true);
}

void SoundLibrary::SetFile(const std::u16string& path, bool playable) {
    // Setting a known path again overwrites its entry, which is how a default tone is marked bad.
    m_files[FoldAsciiCase(path)] = File{path, playable};
}

HRESULT SoundLibrary::PlaySoundScript(LPCWSTR sound, LPCWSTR script, LPCWSTR event, DWORD eventParam, DWORD) {
    if (sound == nullptr || script == nullptr || event == nullptr) return E_INVALIDARG;
    // A new sound takes the place of the one playing.
    m_audible = Sound{sound, script, event, eventParam};
    // A replaced sound gets no "sound stop" line; only this start line marks the change.
    m_host.Event("sound \"" + ToUtf8(sound) + "\" " + ToUtf8(script) + " " + ToUtf8(event));
    return S_OK;
}

HRESULT SoundLibrary::StopEventSounds() {
    // Stopping while silent succeeds without an event, so each "sound stop" follows a sound that
    // was audible.
    if (m_audible) {
        m_audible.reset();
        m_host.Event("sound stop");
    }
    return S_OK;
}

HRESULT SoundLibrary::ValidateSound(DWORD, LPCWSTR sound, DWORD, DWORD) {
    if (sound == nullptr || sound[0] == 0) return E_INVALIDARG;
    // Tested before the file table and with exact case, so "*Vibrate*" is looked up as a path
    // instead.
    if (IsSpecialSound(sound)) return S_OK;
    auto it = m_files.find(FoldAsciiCase(sound));
    if (it == m_files.end()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // A known but unplayable file gives E_FAIL, distinct from the file-not-found code of an
    // unknown path.
    return it->second.playable ? S_OK : E_FAIL;
}

}  // namespace handset
