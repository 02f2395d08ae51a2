// The service's wrapper of "Velsona.dll": loading it, the three operations
// with their fixed arguments, the phone's ring-tone readers, and what still
// works when the library or an entry point is missing.
#include <gtest/gtest.h>

#include "apps/PhoneSettings.h"
#include "devices/Devices.h"
#include "faults/Faults.h"
#include "registry/ControllerRegistry.h"
#include "sound/SoundScriptLibrary.h"
#include "unit/service/sound/ServiceThreadFixture.h"
#include "unit/service/sound/SoundTestSupport.h"

namespace {

using qvtest::AnyLineWith;
using Lines = std::vector<std::string>;

// Exercises the service's sound wrapper on a service thread and checks what reaches the sound
// library and the log. The constructor takes the lines printed during set-up, so a test compares
// just its own. Tests prepare registry values, files or faults first, then call the singleton
// through OnServiceThread, or through OnService when they need its answer. Afterwards they read
// the printed lines and ask the simulated library what is audible.
class SoundScriptLibraryTest : public qvtest::ServiceThreadFixture {
protected:
    SoundScriptLibraryTest() { TakeLines(); }

    static CSoundScriptLibrary* Library() { return CSoundScriptLibrary::GetInstance(); }
    // The result is default-constructed here and filled in by reference on the service thread, so
    // f must return a default-constructible, assignable type, and OnServiceThread must have run
    // the lambda before it returns.
    template <class F>
    auto OnService(F f) {
        decltype(f()) result{};
        OnServiceThread([&] { result = f(); });
        return result;
    }
    void SetRingToneValue(const std::u16string& name, const std::u16string& text) {
        SetString(HKEY_CURRENT_USER, handset::kRingToneKey, name, text);
    }
    handset::SoundLibrary& library() { return hs.devices().soundLibrary(); }
};

TEST_F(SoundScriptLibraryTest, OperationsPassTheirFixedArguments) {
    SetRingToneValue(u"Script", u"pw3rX");
    OnServiceThread([] {
        Library()->PlayAlarmScript(u"\\Windows\\a.mp3");
        Library()->StopSounds();
        Library()->PlayRingToneScript(u"*vibrate*");
    });
    // The alarm's script name is fixed, while the ring tone's, pw3rX, is the "Script" value set
    // above.
    EXPECT_EQ(TakeLinesWithoutTime(), (Lines{"@ sound \"\\Windows\\a.mp3\" as3pw3r HNVALARM", "@ sound stop",
                                             "@ sound \"*vibrate*\" pw3rX ringtone0"}));
    // The vibration started after the stop, so something is audible again; the assertion guards
    // the dereference below. Ring tones carry event parameter 1 and alarms 10.
    ASSERT_NE(nullptr, library().Audible());
    EXPECT_EQ(1u, library().Audible()->eventParam);
    OnServiceThread([] { Library()->PlayAlarmScript(u"\\Windows\\a.mp3"); });
    EXPECT_EQ(10u, library().Audible()->eventParam);
}

TEST_F(SoundScriptLibraryTest, ValiditySoundsAsTheLibraryJudgesIt) {
    library().SetFile(u"\\Windows\\Bad.mp3", false);
    library().SetFile(u"\\Windows\\Good.mp3", true);
    const auto valid = [this](const char16_t* sound) {
        return OnService([sound] { return Library()->IsValidSound(sound); });
    };
    EXPECT_TRUE(valid(qvtest::kDefaultTone));
    EXPECT_TRUE(valid(u"\\WINDOWS\\good.MP3"));  // the file system ignores letter case
    EXPECT_TRUE(valid(u"*none*"));
    EXPECT_FALSE(valid(u"\\Windows\\Bad.mp3"));
    EXPECT_FALSE(valid(u"\\Windows\\Nowhere.mp3"));
    EXPECT_FALSE(valid(u""));
    // When the library's own check fails, the sound counts as invalid.
    hs.faults().Arm("ValidateSound", 1);
    EXPECT_FALSE(valid(u"*vibrate*"));
}

TEST_F(SoundScriptLibraryTest, RingToneKindIsExactAndTestsNoneFirst) {
    struct Case {
        std::optional<std::u16string> sound;  // nullopt: no value
        UINT kind;
    };
    // The match is exact: a capital V or a trailing space turns a marker into a file name, and so
    // does an empty text. A value that is absent gives RINGTONE_UNKNOWN.
    const Case cases[] = {
        {std::nullopt, RINGTONE_UNKNOWN}, {u"*none*", RINGTONE_NONE},          {u"*vibrate*", RINGTONE_VIBRATE},
        {u"*Vibrate*", RINGTONE_FILE},    {u"*none* ", RINGTONE_FILE},         {u"", RINGTONE_FILE},
        {u"\\Windows\\Ring.wav", RINGTONE_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without this the value of the previous case would still be there, and a nullopt case
        // would not test absence.
        hs.registry().DeleteValue(HKEY_CURRENT_USER, handset::kRingToneKey, u"Sound");
        if (c.sound) SetRingToneValue(u"Sound", *c.sound);
        EXPECT_EQ(c.kind, OnService([] { return Library()->GetRingToneKind(); }));
    }
    // A "Sound" that is no text cannot be read.
    SetDword(HKEY_CURRENT_USER, handset::kRingToneKey, u"Sound", 2);
    EXPECT_EQ(RINGTONE_UNKNOWN, OnService([] { return Library()->GetRingToneKind(); }));
}

TEST_F(SoundScriptLibraryTest, RingToneScriptFallsBackToApw3r) {
    EXPECT_EQ(u"apw3r", OnService([] { return Library()->GetRingToneScript(); }));
    SetRingToneValue(u"Script", u"classic");
    EXPECT_EQ(u"classic", OnService([] { return Library()->GetRingToneScript(); }));
    // The text is read into 128 characters, terminator included; a longer one cannot be read.
    SetRingToneValue(u"Script", std::u16string(127, u's'));
    EXPECT_EQ(std::u16string(127, u's'), OnService([] { return Library()->GetRingToneScript(); }));
    SetRingToneValue(u"Script", std::u16string(128, u's'));
    // A text that cannot be read gives the same default as an absent one, not a shortened copy.
    EXPECT_EQ(u"apw3r", OnService([] { return Library()->GetRingToneScript(); }));
}

TEST_F(SoundScriptLibraryTest, LoadingCreatesTheComObjectOnce) {
    OnServiceThread([] {
        Library()->StopSounds();
        Library()->GetRingToneKind();
    });
    EXPECT_EQ(1u, library().EngineReferences());
    // Nothing was playing, so the stop prints no line, and a successful load prints none either.
    EXPECT_TRUE(TakeLines().empty());
}

TEST_F(SoundScriptLibraryTest, WithoutTheLibraryEveryCallReturnsAndNothingSounds) {
    // Armed before the wrapper's first use, because a load is tried once.
    hs.faults().Arm("LoadLibraryW", 1);
    // Starts as the opposite of the expected answer, so true can come only from the call.
    bool valid = false;
    OnServiceThread([&] {
        Library()->PlayAlarmScript(qvtest::kDefaultTone);
        Library()->PlayRingToneScript(qvtest::kDefaultTone);
        Library()->StopSounds();
        valid = Library()->IsValidSound(u"\\Windows\\Nowhere.mp3");
    });
    EXPECT_TRUE(valid);  // nothing can judge it, so it is not replaced
    // Four calls leave one error line: the failed load is remembered.
    EXPECT_EQ(TakeLines(), (Lines{"[QV][A/E] LoadLibrary(Velsona.dll) failed, error = 126"}));
    EXPECT_EQ(nullptr, library().Audible());
    // Loading is not tried again.
    OnServiceThread([] { Library()->PlayAlarmScript(qvtest::kDefaultTone); });
    EXPECT_EQ(nullptr, library().Audible());
}

TEST_F(SoundScriptLibraryTest, WithoutAnEntryPointOnlyThatOperationIsLost) {
    hs.faults().Arm("GetProcAddressW", 1);  // the first look-up: PlaySoundScript
    bool valid = true;
    OnServiceThread([&] {
        Library()->PlayAlarmScript(qvtest::kDefaultTone);
        valid = Library()->IsValidSound(u"\\Windows\\Nowhere.mp3");
    });
    // With no library at all this path is accepted; false here shows that validation still reaches
    // the library.
    EXPECT_FALSE(valid);
    const Lines lines = TakeLines();
    ASSERT_EQ(1u, lines.size());
    // Compares the start of the line, leaving the error number open.
    EXPECT_EQ(0u, lines[0].find("[QV][A/E] GetProcAddress(PlaySoundScript) failed, error = "));
    EXPECT_EQ(nullptr, library().Audible());
}

}  // namespace
