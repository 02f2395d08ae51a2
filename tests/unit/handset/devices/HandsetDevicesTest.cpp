// The handset's side of the alert sound: "Velsona.dll" and "FMR1:" as a
// process reaches them through the platform calls, the other applications'
// windows, and the phone's state values the controller writes.
#include <gtest/gtest.h>

#include "apps/OtherApps.h"
#include "apps/PhoneSettings.h"
#include "devices/Devices.h"
#include "faults/Faults.h"
#include "registry/ControllerRegistry.h"
#include "unit/service/sound/ServiceThreadFixture.h"
#include "unit/service/sound/SoundTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Drives the devices, the other applications and the phone settings from two sides and checks that
// they agree. The test body plays the controller: it arms faults, opens and closes application
// windows and writes settings through hs. Code given to OnServiceThread makes the platform calls a
// process would make, and its results come back through captured references. The recorded lines,
// the registry values and the devices' own state are then read from the test body. Taking the
// lines also empties them, so each check covers just what happened since the previous one.
class HandsetDevicesTest : public qvtest::ServiceThreadFixture {
protected:
    // Drops the lines recorded while the fixture started, so that a test's first check sees its
    // own lines alone.
    HandsetDevicesTest() { TakeLines(); }

    template <class F>
    auto OnService(F f) {
        // Filled in by reference on the service thread and read after OnServiceThread returns. The
        // callable must therefore return a value, of a type that can be default-initialised and
        // assigned.
        decltype(f()) result{};
        OnServiceThread([&] { result = f(); });
        return result;
    }
    // Looks an entry point of "Velsona.dll" up as the service does.
    template <class PFN>
    static PFN Entry(const char16_t* name) {
        HMODULE module = LoadLibraryW(VELSONA_LIBRARY_NAME);
        // PFN has to match the entry point's real signature: the casts check nothing, and a wrong
        // type shows only when the pointer is called.
        return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(GetProcAddressW(module, name)));
    }
    HANDLE OpenRadio() {
        return OnService([] {
            return CreateFileW(u"FMR1:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        });
    }
    // One request to the radio: the DeviceIoControl result and the returned-byte count.
    std::pair<BOOL, DWORD> Send(HANDLE device, DWORD code, DWORD value) {
        // Starts from values a successful request would not leave both in place, so {FALSE,
        // 0xFFFFFFFF} coming back means the call failed and did not write the count.
        std::pair<BOOL, DWORD> answer{FALSE, 0xFFFFFFFF};
        OnServiceThread([&] {
            answer.first = DeviceIoControl(device, code, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(value)), 0,
                                           nullptr, 0, &answer.second, nullptr);
        });
        return answer;
    }
};

TEST_F(HandsetDevicesTest, SoundLibraryPlaysAndStopsWhatItIsGiven) {
    OnServiceThread([] {
        auto play = Entry<PFN_PLAYSOUNDSCRIPT>(u"PlaySoundScript");
        auto stop = Entry<PFN_STOPEVENTSOUNDS>(u"StopEventSounds");
        EXPECT_EQ(S_OK, play(u"\\Windows\\a.mp3", u"as3pw3r", u"HNVALARM", 10, 0));
        EXPECT_EQ(S_OK, play(u"*vibrate*", u"apw3r", u"ringtone0", 1, 0));  // takes the first one's place
        EXPECT_EQ(S_OK, stop());
        EXPECT_EQ(S_OK, stop());  // nothing is audible: no event
    });
    // Two plays and two stops give three lines: the second play replaces the first sound without a
    // stop line, and the second stop finds nothing to silence.
    EXPECT_EQ(TakeLines(), (Lines{"@ 2026-01-05 09:00:00 sound \"\\Windows\\a.mp3\" as3pw3r HNVALARM",
                                  "@ 2026-01-05 09:00:00 sound \"*vibrate*\" apw3r ringtone0",
                                  "@ 2026-01-05 09:00:00 sound stop"}));
    EXPECT_EQ(nullptr, hs.devices().soundLibrary().Audible());

    // Armed for one call, so the lookup succeeds and the play itself returns E_FAIL. A failed play
    // must leave no sound line.
    hs.faults().Arm("PlaySoundScript", 1);
    OnServiceThread([] { EXPECT_EQ(E_FAIL, Entry<PFN_PLAYSOUNDSCRIPT>(u"PlaySoundScript")(u"*none*", u"s", u"e", 1, 0)); });
    EXPECT_TRUE(TakeLines().empty());
}

TEST_F(HandsetDevicesTest, SoundLibraryRegistersItsComClass) {
    OnServiceThread([] {
        void* pv = nullptr;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_VelsonaSoundEngine, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IVelsonaSoundEngine, &pv));
        EXPECT_NE(nullptr, pv);
        // Passes the class id where an interface id belongs, so the class exists but the interface
        // does not. The refused call must also clear pv, which still holds the pointer from the
        // first call.
        EXPECT_EQ(E_NOINTERFACE, CoCreateInstance(CLSID_VelsonaSoundEngine, nullptr, CLSCTX_INPROC_SERVER,
                                                  CLSID_VelsonaSoundEngine, &pv));
        EXPECT_EQ(nullptr, pv);
    });
    // The first call's reference is still held and the refused call must not leave one behind, so
    // the count is 1 and not 2.
    EXPECT_EQ(1u, hs.devices().soundLibrary().EngineReferences());
}

TEST_F(HandsetDevicesTest, CreateFileOpensOnlyStreamDevicesOfTheTable) {
    HANDLE radio = OpenRadio();
    EXPECT_NE(INVALID_HANDLE_VALUE, radio);
    OnServiceThread([] {
        HANDLE other = CreateFileW(u"\\Windows\\a.mp3", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(INVALID_HANDLE_VALUE, other);
        EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
        // Device names match regardless of case. This second open succeeds while the first handle
        // is still open.
        HANDLE lower = CreateFileW(u"fmr1:", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, lower);
        EXPECT_TRUE(CloseHandle(lower));
    });
    hs.faults().Arm("CreateFileW", 1);
    EXPECT_EQ(INVALID_HANDLE_VALUE, OpenRadio());
    // Counts successful opens, not handles still open: the first radio handle and the lower-case
    // one make 2, although the latter is closed again. The open failed by the fault adds nothing.
    EXPECT_EQ(2u, hs.devices().OpenCount(u"FMR1:"));

    // A handle that is no device, and a fault, fail without reaching the driver.
    EXPECT_EQ((std::pair<BOOL, DWORD>{FALSE, 0xFFFFFFFF}), Send(reinterpret_cast<HANDLE>(0x4444), 0x00220004, 1));
    hs.faults().Arm("DeviceIoControl", 1);
    // The handle is valid here, so the armed fault alone makes the request fail.
    EXPECT_EQ((std::pair<BOOL, DWORD>{FALSE, 0xFFFFFFFF}), Send(radio, 0x00220004, 1));
    EXPECT_TRUE(hs.devices().fmRadio().Requests().empty());
}

TEST_F(HandsetDevicesTest, OtherApplicationsWindowsAreFoundFromAnyProcessAndRecordWhatTheyGet) {
    hs.apps().SetFmRadio(handset::FmRadioAppState::Playing);
    hs.apps().SetMediaPlayer(handset::MediaPlayerState::Playing);
    hs.apps().SetCamera(true);
    OnServiceThread([] {
        HWND radio = FindWindowW(u"FM Radio", nullptr);
        // ASSERT_NE leaves just this lambda when it fails; the checks after OnServiceThread still
        // run.
        ASSERT_NE(nullptr, radio);
        EXPECT_NE(nullptr, FindWindowW(u"WMPclass", u"WMPwin"));
        EXPECT_NE(nullptr, FindWindowW(u"KORVCAMERA", nullptr));
        PostMessageW(radio, 0x8067, 0, 0);
        PostMessageW(radio, 0x8066, 0, 0);
    });
    // Posting does not wait for the window, but both messages must have arrived, in the order
    // posted, by the time the service thread's work is done.
    EXPECT_EQ(hs.apps().fmRadio().Received(), (std::vector<UINT>{0x8067, 0x8066}));
    EXPECT_EQ(TakeLinesWithoutTime(), (Lines{"@ post \"FM Radio\" 0x8067", "@ post \"FM Radio\" 0x8066"}));
    EXPECT_EQ(1u, GetDword(HKEY_LOCAL_MACHINE, handset::kFmRadioKey, u"RadioOn"));
    EXPECT_EQ(3u, GetDword(HKEY_LOCAL_MACHINE, handset::kMediaPlayerKey, u"PlayStatus"));

    hs.apps().SetFmRadio(handset::FmRadioAppState::Closed);
    // Paused changes the state value from 3 to 2 but keeps the window, which is why the player is
    // still found below while the radio and the camera are not.
    hs.apps().SetMediaPlayer(handset::MediaPlayerState::Paused);
    hs.apps().SetCamera(false);
    EXPECT_TRUE(TakeLines().empty());  // closing is not recorded
    EXPECT_EQ(0u, GetDword(HKEY_LOCAL_MACHINE, handset::kFmRadioKey, u"RadioOn"));
    EXPECT_EQ(2u, GetDword(HKEY_LOCAL_MACHINE, handset::kMediaPlayerKey, u"PlayStatus"));
    OnServiceThread([] {
        EXPECT_EQ(nullptr, FindWindowW(u"FM Radio", nullptr));
        EXPECT_EQ(nullptr, FindWindowW(u"KORVCAMERA", nullptr));
        EXPECT_NE(nullptr, FindWindowW(u"WMPclass", u"WMPwin"));
    });

    // An application opens again after it was closed.
    hs.apps().SetFmRadio(handset::FmRadioAppState::Stopped);
    // Stopped and Closed both write RadioOn as 0, so the open window is what tells them apart.
    EXPECT_TRUE(hs.apps().fmRadio().IsOpen());
    EXPECT_EQ(0u, GetDword(HKEY_LOCAL_MACHINE, handset::kFmRadioKey, u"RadioOn"));
}

TEST_F(HandsetDevicesTest, PhoneSettingsChangeOnlyTheirOwnBits) {
    handset::PhoneSettings settings(hs.registry());
    // Seeds bits that do not belong to the call state; they must survive every change below. Both
    // adds 0x20010000, giving 0x20010104; Incoming keeps just 0x00010000 of that; End clears it
    // and leaves 0x104.
    SetDword(HKEY_LOCAL_MACHINE, handset::kPhoneStateKey, u"Status", 0x00000104);
    const auto status = [this] { return GetDword(HKEY_LOCAL_MACHINE, handset::kPhoneStateKey, u"Status"); };
    settings.SetCall(handset::CallState::Both);
    EXPECT_EQ(0x20010104u, status());
    settings.SetCall(handset::CallState::Incoming);
    EXPECT_EQ(0x00010104u, status());
    settings.SetCall(handset::CallState::End);
    EXPECT_EQ(0x00000104u, status());

    // Bit 0 of "Mute" works the other way round from its name: muting clears it and unmuting sets
    // it. From 0xF0, SetMute(false) gives 0xF1 and SetMute(true) returns to 0xF0, with the upper
    // bits untouched.
    const auto mute = [this] { return GetDword(HKEY_CURRENT_USER, handset::kVolumeKey, u"Mute"); };
    settings.SetMute(true);
    EXPECT_EQ(0u, mute());
    SetDword(HKEY_CURRENT_USER, handset::kVolumeKey, u"Mute", 0xF0);
    settings.SetMute(false);
    EXPECT_EQ(0xF1u, mute());
    settings.SetMute(true);
    EXPECT_EQ(0xF0u, mute());

    settings.SetFmRegion(3);
    EXPECT_EQ(3u, GetDword(HKEY_LOCAL_MACHINE, handset::kFmPreferenceKey, u"Region"));
    // std::nullopt stands for no region set, so the 3 written just before must no longer read
    // back.
    settings.SetFmRegion(std::nullopt);
    EXPECT_FALSE(GetDword(HKEY_LOCAL_MACHINE, handset::kFmPreferenceKey, u"Region"));
}

}  // namespace
