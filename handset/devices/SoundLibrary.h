// The sound-script library "Velsona.dll" of the handset: the module with its
// three entry points (PlaySoundScript, StopEventSounds, ValidateSound), the
// in-process COM class the library wants created first, the sound files the
// handset holds, and what is audible now.
//
// The two default alarm tones, "\Windows\Harnova Tune .mp3" and
// "\Windows\Alarm_128.mp3", are on the handset from the start; the controller
// adds further files, playable or not ("bad": the library rejects them), and
// may mark any of them bad. Paths compare without regard to letter case, as
// the phone's file system does. "*vibrate*" and "*none*" are always valid.
//
// Events: `sound "SOUND" SCRIPT EVENT` when a sound starts, `sound stop` when
// StopEventSounds silences one. The entry points themselves, with their
// faults, are in SoundScriptApi.cpp; the handset core registers them and the
// COM class (HandsetDevicesHost).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/platform/Platform.h"
#include "devices/DevicesHost.h"

namespace handset {

class SoundLibrary {
public:
    struct Sound {
        std::u16string sound;
        std::u16string script;
        std::u16string event;
        DWORD eventParam;
    };

    explicit SoundLibrary(DevicesHost& host);
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    // The COM class's factory: the library's one engine, for riid.
    HRESULT QueryEngine(REFIID riid, void** ppv) { return m_engine.QueryInterface(riid, ppv); }

    // ---- the controller --------------------------------------------------------
    void SetFile(const std::u16string& path, bool playable);
    // What plays now, or nullptr when the library is silent.
    const Sound* Audible() const { return m_audible ? &*m_audible : nullptr; }
    // References the service holds on the COM object.
    ULONG EngineReferences() const { return m_engine.references; }

    // ---- the library's operations ------------------------------------------------
    HRESULT PlaySoundScript(LPCWSTR sound, LPCWSTR script, LPCWSTR event, DWORD eventParam, DWORD reserved);
    HRESULT StopEventSounds();
    HRESULT ValidateSound(DWORD flags, LPCWSTR sound, DWORD reserved1, DWORD reserved2);

private:
    // The COM object; the library owns it, so a reference never released costs nothing.
    class Engine final : public IUnknown {
    public:
        HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
        ULONG AddRef() override { return ++references; }
        ULONG Release() override { return references > 0 ? --references : 0; }
        ULONG references = 0;
    };

    struct File {
        std::u16string path;
        bool playable;
    };

    DevicesHost& m_host;
    Engine m_engine;
    std::map<std::u16string, File> m_files;  // by folded path
    std::optional<Sound> m_audible;
};

// The module's entry points by name (SoundScriptApi.cpp).
std::map<std::string, FARPROC> SoundScriptExports();

}  // namespace handset
