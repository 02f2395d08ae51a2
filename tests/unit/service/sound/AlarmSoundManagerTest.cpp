// The sound manager on a service thread: its status machine, the refusal and
// mute rules, the 45-second time-out, the sound sources it picks and what it
// tells the other applications.
#include <gtest/gtest.h>

#include "apps/OtherApps.h"
#include "apps/PhoneSettings.h"
#include "devices/Devices.h"
#include "faults/Faults.h"
#include "kernel/Calendar.h"
#include "power/PowerManager.h"
#include "registry/ControllerRegistry.h"
#include "sound/AlarmSoundManager.h"
#include "unit/service/sound/ServiceThreadFixture.h"
#include "unit/service/sound/SoundTestSupport.h"

namespace {

using handset::FmRadioDriver;
using qvtest::AnyLineWith;
using qvtest::kDefaultTone;
using qvtest::LinesWith;
using Lines = std::vector<std::string>;

// Alert id that the two-argument Play passes on. A time-out posts it to the sink window as the
// LPARAM, which is what the SoundStops checks compare.
constexpr DWORD kAlertId = 0x01000007;
// Prints as -1 in the Play line. An alert of this type is accepted, gets its status and timer, but
// makes no sound, so tests of the timer alone use it.
constexpr UINT kUnknownType = 0xFFFFFFFF;
constexpr char16_t kWakeTone[] = u"\\Windows\\Wake.mp3";
// Each timer tick logs one line with this text plus the status and the count, so counting the
// matches counts the ticks.
constexpr char kTickLine[] = "CAlarmSoundManager::_PlayingTimerCb";

// Runs the manager on the service thread and reads results from the log. TakeLines hands over the
// lines so far and empties the log, so each check sees what happened since the last take; a test
// that never takes finds everything in the fixture's own lines.
class AlarmSoundManagerTest : public qvtest::ServiceThreadFixture {
protected:
    // No call and a wake tone the library accepts are the starting point: otherwise Play would
    // pick the call script or swap in the default tone. The final take drops the lines this setup
    // wrote.
    AlarmSoundManagerTest() : settings(hs.registry()) {
        settings.SetCall(handset::CallState::End);
        hs.devices().soundLibrary().SetFile(kWakeTone, true);
        TakeLines();
    }

    static CAlarmSoundManager* Manager() { return CAlarmSoundManager::GetInstance(); }

    // The lambda owns a copy of the string, so the pointer handed to Play stays valid for the
    // whole call on the other thread.
    void Play(UINT type, std::u16string sound, HWND hwnd, DWORD id) {
        OnServiceThread([=] { Manager()->Play(type, sound.c_str(), hwnd, id); });
    }
    void Play(UINT type, std::u16string sound) { Play(type, std::move(sound), sink, kAlertId); }
    void Stop() { OnServiceThread([] { Manager()->Stop(); }); }
    void Pause() { OnServiceThread([] { Manager()->Pause(); }); }
    void Resume() { OnServiceThread([] { Manager()->Resume(); }); }
    // The lambda writes to a local by reference, which works because OnServiceThread returns after
    // the lambda has run. AlertId depends on the same.
    UINT Status() {
        UINT status = 0;
        OnServiceThread([&] { status = Manager()->GetStatus(); });
        return status;
    }
    DWORD AlertId() {
        DWORD id = 0;
        OnServiceThread([&] { id = Manager()->GetAlertId(); });
        return id;
    }
    // Earphone in and a region: an FM alert reaches the driver.
    void ReadyForRadio() {
        settings.SetEarphone(true);
        // The region is the argument of the driver's switch-on and switch-off requests, so the
        // tests below expect a 2 there.
        settings.SetFmRegion(2);
    }
    FmRadioDriver& driver() { return hs.devices().fmRadio(); }

    handset::PhoneSettings settings;
};

TEST_F(AlarmSoundManagerTest, PlayTellsTheOthersAndStartsTheSoundStopUndoesIt) {
    Play(SOUND_RING, kWakeTone);
    // The order is part of the check: the flags for the other applications go up before the sound
    // starts, and the status turns to playing after it.
    EXPECT_EQ(TakeLinesWithoutTime(),
              (Lines{"[QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Wake.mp3)",
                     "@ write HKCU\\Software\\Harnova\\Camera AlarmState dword 1",
                     "[QV][A/I] 'Software\\Harnova\\Camera' AlarmState set as 1",
                     "[QV][A/I] m_bFmRadioOnBefore = 0",
                     "@ write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 1",
                     "[QV][A/I] 'Software\\Harnova\\Clock\\Alarm' RingPlaying set as 1 for EtiquettePause",
                     "[QV][E/I] No IncomingCall status.",
                     "",
                     "[QV][E/I] No CallTalking status.",
                     "",
                     "@ sound \"\\Windows\\Wake.mp3\" as3pw3r HNVALARM",
                     "[QV][A/I] CAlarmSoundManager::SetStatus(1)"}));
    EXPECT_EQ(STATUS_PLAYING, Status());
    EXPECT_EQ(kAlertId, AlertId());

    Stop();
    // Stop goes the opposite way: sound off, status 0, then RingPlaying and last AlarmState are
    // cleared.
    EXPECT_EQ(TakeLinesWithoutTime(),
              (Lines{"[QV][A/I] CAlarmSoundManager::Stop",
                     "@ sound stop",
                     "[QV][A/I] CAlarmSoundManager::SetStatus(0)",
                     "@ write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 0",
                     "[QV][A/I] 'Software\\Harnova\\Clock\\Alarm' RingPlaying set as 0 for EtiquettePause",
                     "@ write HKCU\\Software\\Harnova\\Camera AlarmState dword 0",
                     "[QV][A/I] 'Software\\Harnova\\Camera' AlarmState set as 0"}));
    // Stop also forgets the alert id; 0 means there is no alert.
    EXPECT_EQ(0u, AlertId());

    // The timer chain ends at the first tick that finds the alert stopped.
    hs.RunFor(5000);
    // Five seconds pass but one tick shows up: it sees status 0 and does not set the timer again.
    EXPECT_EQ(TakeLines(), (Lines{"[QV][A/I] CAlarmSoundManager::_PlayingTimerCb - m_uStatus(0), dwTimerCount(1)"}));
    // A Stop by the caller posts no message to the window; the time-out does.
    EXPECT_TRUE(SoundStops().empty());
}

TEST_F(AlarmSoundManagerTest, SecondPlayIsRefusedWhilePlayingOrPausedAndChangesNothing) {
    // With the player playing, an accepted Play posts a pause to it. A second entry in its list at
    // the end would mean the refused Play had got that far.
    hs.apps().SetMediaPlayer(handset::MediaPlayerState::Playing);
    Play(SOUND_RING, kWakeTone);
    hs.apps().SetFmRadio(handset::FmRadioAppState::Playing);  // would be told to give way by an accepted Play
    TakeLines();
    // Play logs its own line first and then refuses, naming the tone that holds the manager. The
    // same two lines must come whether that alert is playing or paused.
    const Lines refusal = {
        "[QV][A/I] CAlarmSoundManager::Play(2, \\Windows\\Other.mp3)",
        "[QV][A/I] Colud not play alarm sound(\\Windows\\Other.mp3), because \\Windows\\Wake.mp3 is playing."};

    Play(SOUND_SYSTEM, u"\\Windows\\Other.mp3", sink, 0x02000001);
    EXPECT_EQ(TakeLines(), refusal);
    Pause();
    TakeLines();
    Play(SOUND_SYSTEM, u"\\Windows\\Other.mp3", sink, 0x02000001);
    EXPECT_EQ(TakeLines(), refusal);

    EXPECT_EQ(STATUS_PAUSED, Status());
    // The refused Play brought id 0x02000001, so the old id shows that it did not overwrite the
    // running alert.
    EXPECT_EQ(kAlertId, AlertId());
    EXPECT_EQ(1u, hs.apps().mediaPlayer().Received().size());  // the first Play's pause only
    EXPECT_TRUE(hs.apps().fmRadio().Received().empty());
}

TEST_F(AlarmSoundManagerTest, MutedPhonePlaysVibrationAndNothingElse) {
    hs.apps().SetMediaPlayer(handset::MediaPlayerState::Playing);
    settings.SetMute(true);
    ReadyForRadio();
    TakeLines();
    // Each of these is dropped by the mute check and leaves the status stopped, so the next round
    // is not refused on account of the one before.
    for (UINT type : {SOUND_RING, SOUND_SYSTEM, SOUND_FMRADIO, kUnknownType}) {
        SCOPED_TRACE(type);
        Play(type, u"8750");
        EXPECT_EQ(1u, TakeLines().size());  // the Play line alone
        EXPECT_EQ(STATUS_STOPPED, Status());
    }
    // Longer than the 45-second time-out, so a timer started by mistake would have ticked and
    // logged by now.
    hs.RunFor(60000);
    EXPECT_TRUE(TakeLines().empty());  // no timer
    EXPECT_TRUE(hs.apps().mediaPlayer().Received().empty());
    EXPECT_TRUE(driver().Requests().empty());
    // The value does not exist at all, not even as 0: a muted Play leaves before it writes any
    // flag.
    EXPECT_FALSE(GetDword(HKEY_CURRENT_USER, u"Software\\Harnova\\Camera", u"AlarmState"));

    Play(SOUND_VIBRATE, u"*vibrate*");
    EXPECT_TRUE(AnyLineWith(TakeLines(), "sound \"*vibrate*\" apw3r ringtone0"));
    EXPECT_EQ(STATUS_PLAYING, Status());
    // While the vibration plays, a muted Play is not even refused.
    Play(SOUND_RING, kWakeTone);
    // A refusal would log two lines. The single Play line shows that the mute check comes before
    // the check for a running alert.
    EXPECT_EQ(1u, TakeLines().size());
}

TEST_F(AlarmSoundManagerTest, MutedMeansBitZeroOfMuteReadsClear) {
    struct Case {
        const char* what;
        std::optional<DWORD> mute;  // nullopt: a text value, which cannot be read as a DWORD
        bool muted;
    };
    const Case cases[] = {
        {"0", 0, true}, {"1", 1, false}, {"2", 2, true}, {"3", 3, false}, {"text", std::nullopt, false},
    };
    // This must come first, while the registry holds no "Mute" value yet.
    Play(SOUND_RING, kWakeTone);  // no "Mute" at all: not muted
    EXPECT_EQ(STATUS_PLAYING, Status());
    Stop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A DWORD mutes when its lowest bit is clear: 2 is binary 10 and mutes, 3 is binary 11 and
        // does not. A text value fails to read as a DWORD and counts as not muted.
        if (c.mute)
            SetDword(HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Mute", *c.mute);
        else
            SetString(HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Mute", u"1");
        Play(SOUND_RING, kWakeTone);
        EXPECT_EQ(c.muted ? STATUS_STOPPED : STATUS_PLAYING, Status());
        // Needed after the cases that do play: a running alert would make the next Play a refusal,
        // and its status would say nothing about the mute value.
        Stop();
    }
}

TEST_F(AlarmSoundManagerTest, UnknownTypeSoundsNothingButTimesOutAfter45Seconds) {
    Play(kUnknownType, u"anything");
    EXPECT_EQ(TakeLinesWithoutTime(),
              (Lines{"[QV][A/I] CAlarmSoundManager::Play(-1, anything)",
                     "@ write HKCU\\Software\\Harnova\\Camera AlarmState dword 1",
                     "[QV][A/I] 'Software\\Harnova\\Camera' AlarmState set as 1",
                     "[QV][A/I] m_bFmRadioOnBefore = 0",
                     "[QV][A/I] CAlarmSoundManager::SetStatus(1)"}));

    // Stops one tick short: 44 ticks have run and nothing is posted. The next second brings the
    // 45th, which ends the alert.
    hs.RunFor(44000);
    EXPECT_TRUE(SoundStops().empty());
    hs.RunFor(1000);
    const Lines lines = TakeLines();
    const Lines ticks = LinesWith(lines, kTickLine);
    ASSERT_EQ(45u, ticks.size());
    EXPECT_EQ("[QV][A/I] CAlarmSoundManager::_PlayingTimerCb - m_uStatus(1), dwTimerCount(45)", ticks.back());
    // The idle timer is reset once in the whole alert, on the tick that counts 30.
    EXPECT_EQ(1u, LinesWith(lines, "[QV][A/D] System Idle Timer Reset").size());
    EXPECT_EQ(1u, hs.power().IdleTimerResets());
    EXPECT_TRUE(AnyLineWith(lines, "09:00:45 write HKCU\\Software\\Harnova\\Camera AlarmState dword 0"));
    // The time-out does the work of Stop and then tells the window which alert ended, with the id
    // in the LPARAM.
    EXPECT_EQ(SoundStops(), (std::vector<LPARAM>{kAlertId}));
    EXPECT_EQ(STATUS_STOPPED, Status());

    // The tick that timed out did not set another one, so ten more seconds log nothing.
    hs.RunFor(10000);
    EXPECT_TRUE(TakeLines().empty());
}

TEST_F(AlarmSoundManagerTest, PausedTimeCountsTowardsTheTimeOut) {
    Play(SOUND_RING, kWakeTone);
    hs.RunFor(10000);
    Pause();
    EXPECT_EQ(STATUS_PAUSED, Status());
    TakeLines();
    // 10 s of playing and 35 s of pause make 45. The ticks go on during a pause, with status 2 in
    // their lines.
    hs.RunFor(35000);
    const Lines lines = TakeLinesWithoutTime();
    EXPECT_EQ("[QV][A/I] CAlarmSoundManager::_PlayingTimerCb - m_uStatus(2), dwTimerCount(45)",
              LinesWith(lines, kTickLine).back());
    EXPECT_FALSE(AnyLineWith(lines, "sound stop"));  // silenced already by the pause
    EXPECT_TRUE(AnyLineWith(lines, "RingPlaying dword 0"));
    EXPECT_EQ(SoundStops(), (std::vector<LPARAM>{kAlertId}));
}

TEST_F(AlarmSoundManagerTest, TimeOutPostsNothingWithoutWindowOrAlertId) {
    // The window is missing in the first round and the id is 0 in the second. Either is enough to
    // hold back the message, while the alert itself still stops on time.
    Play(SOUND_RING, kWakeTone, nullptr, kAlertId);
    hs.RunFor(45000);
    EXPECT_EQ(STATUS_STOPPED, Status());
    Play(SOUND_RING, kWakeTone, sink, 0);
    hs.RunFor(45000);
    EXPECT_EQ(STATUS_STOPPED, Status());
    EXPECT_TRUE(SoundStops().empty());
}

TEST_F(AlarmSoundManagerTest, IdleTimerIsResetOnlyOnATickOfExactly30Seconds) {
    Play(kUnknownType, u"");
    // Ends right after tick 29. The 2.5 s sleep then covers the tick due at 30 s, which runs late
    // and counts 31, since the count follows the time elapsed since Play and not the number of
    // ticks.
    hs.RunFor(29000);
    // The thread is busy across the 30th second: the next tick counts 31.
    OnServiceThread([] { Sleep(2500); });
    hs.RunFor(20000);
    const Lines lines = TakeLines();
    EXPECT_FALSE(AnyLineWith(lines, "dwTimerCount(30)"));
    EXPECT_TRUE(AnyLineWith(lines, "dwTimerCount(31)"));
    EXPECT_FALSE(AnyLineWith(lines, "System Idle Timer Reset"));
    // The reset tests for a count equal to 30, so an alert that skips this count has no reset.
    EXPECT_EQ(0u, hs.power().IdleTimerResets());
    EXPECT_EQ(SoundStops(), (std::vector<LPARAM>{kAlertId}));  // still 45 s after Play
}

TEST_F(AlarmSoundManagerTest, NewAlertWithinASecondOfAStopRunsOneTimerChain) {
    Play(kUnknownType, u"");
    // Halfway between two ticks: the tick due at 2 s is still pending when the second alert starts
    // and would find the status playing again.
    hs.RunFor(1500);
    Stop();
    Play(kUnknownType, u"");  // the first chain's next tick is still pending
    TakeLines();
    hs.RunFor(40000);
    const Lines lines = TakeLines();
    // Two chains side by side would log about 80 ticks in 40 s and could reach 30 twice, with two
    // idle resets.
    EXPECT_EQ(LinesWith(lines, kTickLine).size(), 40u);
    EXPECT_EQ(LinesWith(lines, "dwTimerCount(30)").size(), 1u);
    EXPECT_EQ(1u, hs.power().IdleTimerResets());
}

TEST_F(AlarmSoundManagerTest, ResumeRestartsTheSoundWithoutMovingTheTimeOut) {
    Play(SOUND_RING, kWakeTone);
    hs.RunFor(20000);
    TakeLines();
    // Resume while playing is allowed: it stops the sound and starts it afresh. It writes neither
    // AlarmState nor RingPlaying, as both are still up from Play.
    Resume();
    EXPECT_EQ(TakeLinesWithoutTime(), (Lines{"[QV][A/I] CAlarmSoundManager::Resume",
                                             "@ sound stop",
                                             "[QV][E/I] No IncomingCall status.",
                                             "",
                                             "[QV][E/I] No CallTalking status.",
                                             "",
                                             "@ sound \"\\Windows\\Wake.mp3\" as3pw3r HNVALARM",
                                             "[QV][A/I] CAlarmSoundManager::SetStatus(1)"}));
    Pause();
    Resume();
    EXPECT_TRUE(AnyLineWith(TakeLines(), "sound \"\\Windows\\Wake.mp3\" as3pw3r HNVALARM"));
    // 20 s before and 25 s after make 45 from Play, so neither Resume nor Pause restarted the
    // count.
    hs.RunFor(25000);
    EXPECT_EQ(SoundStops(), (std::vector<LPARAM>{kAlertId}));

    // Stopped: Resume, Pause and Stop only log.
    TakeLines();
    Resume();
    Pause();
    Stop();
    EXPECT_EQ(TakeLines(), (Lines{"[QV][A/I] CAlarmSoundManager::Resume", "[QV][A/I] CAlarmSoundManager::Pause",
                                  "[QV][A/I] CAlarmSoundManager::Stop"}));
}

TEST_F(AlarmSoundManagerTest, SystemToneGivesWayOnlyToAVibrateOrSilentRingTone) {
    struct Case {
        std::optional<std::u16string> ringTone;  // nullopt: no "Sound" value
        std::string played;
    };
    const Case cases[] = {
        {u"*vibrate*", "*vibrate*"},
        {u"*none*", "*none*"},
        {u"*Vibrate*", "\\Windows\\Wake.mp3"},
        {u"*NONE*", "\\Windows\\Wake.mp3"},
        {u"\\Windows\\Ring.mp3", "\\Windows\\Wake.mp3"},
        {std::nullopt, "\\Windows\\Wake.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.played);
        // Clears the tone of the round before, or the last case would still find one. The script
        // stays stored, so that case expects pw3r as well.
        hs.registry().DeleteValue(HKEY_CURRENT_USER, handset::kRingToneKey, u"Sound");
        if (c.ringTone) settings.SetRingTone(*c.ringTone, u"pw3r");
        Play(SOUND_SYSTEM, kWakeTone);
        // The two special names are compared with their exact case, so "*Vibrate*" and "*NONE*"
        // are ordinary tones here and the alert keeps its own.
        EXPECT_EQ(LinesWith(TakeLinesWithoutTime(), "@ sound \""),
                  (Lines{"@ sound \"" + c.played + "\" pw3r ringtone0"}));
        Stop();
    }
}

// A ring-tone alert keeps its own tone whatever the phone's ring tone is;
// only a system-sound alert gives way to a vibrate or silent one.
TEST_F(AlarmSoundManagerTest, ARingToneAlertKeepsItsToneWhenThePhoneVibratesOrIsSilent) {
    for (const std::u16string ringTone : {u"*vibrate*", u"*none*"}) {
        SCOPED_TRACE(ringTone == u"*none*" ? "*none*" : "*vibrate*");
        settings.SetRingTone(ringTone, u"pw3r");
        Play(SOUND_RING, kWakeTone);
        // The script is the alarm's own too, not the pw3r stored with the phone's ring tone.
        EXPECT_EQ(LinesWith(TakeLinesWithoutTime(), "@ sound \""),
                  (Lines{"@ sound \"\\Windows\\Wake.mp3\" as3pw3r HNVALARM"}));
        Stop();
    }
}

// "RingPlaying" spans a ring-tone alert: 1 at its play, 0 at its stop. No
// other kind of alert writes it at either.
TEST_F(AlarmSoundManagerTest, OnlyARingToneAlertWritesRingPlaying) {
    struct Case {
        UINT type;
        std::u16string sound;
        bool writes;
    };
    // Without an earphone the FM alert would turn into a ring-tone alert, and its Stop would write
    // RingPlaying after all.
    ReadyForRadio();
    const Case cases[] = {
        {SOUND_RING, kWakeTone, true},
        {SOUND_VIBRATE, u"*vibrate*", false},
        {SOUND_SYSTEM, kWakeTone, false},
        {SOUND_FMRADIO, u"8750", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Play(c.type, c.sound);
        const Lines atPlay = TakeLines();
        Stop();
        const Lines atStop = TakeLines();
        EXPECT_EQ(AnyLineWith(atPlay, "RingPlaying dword 1"), c.writes);
        EXPECT_FALSE(AnyLineWith(atPlay, "RingPlaying dword 0"));
        EXPECT_EQ(AnyLineWith(atStop, "RingPlaying dword 0"), c.writes);
        EXPECT_FALSE(AnyLineWith(atStop, "RingPlaying dword 1"));
    }
}

TEST_F(AlarmSoundManagerTest, RejectedToneIsReplacedByTheDefaultUntilTheNextPlay) {
    // Marks the tone as one the library rejects, undoing what the constructor set.
    hs.devices().soundLibrary().SetFile(kWakeTone, false);
    Play(SOUND_RING, kWakeTone);
    Lines lines = TakeLinesWithoutTime();
    EXPECT_TRUE(AnyLineWith(lines, "[QV][A/E] \\Windows\\Wake.mp3 is invalid sound file. play default alarm sound."));
    EXPECT_EQ(LinesWith(lines, "@ sound \""), (Lines{"@ sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM"}));
    // This Play is refused on purpose: the refusal names the current tone, which shows that the
    // default has replaced the rejected one in the manager and not just in the sound call.
    Play(SOUND_RING, u"\\Windows\\Other.mp3");
    EXPECT_TRUE(AnyLineWith(TakeLines(), "because \\Windows\\Harnova Tune .mp3 is playing."));
    Stop();

    // Under operator 18 the default is its own tone; a tone the library does not hold is rejected too.
    settings.SetOperator(18);
    // Missing.mp3 was never given to the library, so it is rejected like a bad file.
    Play(SOUND_SYSTEM, u"\\Windows\\Missing.mp3");
    EXPECT_TRUE(AnyLineWith(TakeLines(), "sound \"\\Windows\\Alarm_128.mp3\" apw3r ringtone0"));
    Stop();

    // The library may reject even "*none*": then the default plays.
    settings.SetOperator(0);
    settings.SetRingTone(u"*none*", std::nullopt);
    // The system alert first gives way to the phone's "*none*", and the one armed failure then
    // hits the check of that name.
    hs.faults().Arm("ValidateSound", 1);
    Play(SOUND_SYSTEM, kWakeTone);
    lines = TakeLines();
    EXPECT_TRUE(AnyLineWith(lines, "[QV][A/E] *none* is invalid sound file. play default alarm sound."));
    EXPECT_TRUE(AnyLineWith(lines, "sound \"\\Windows\\Harnova Tune .mp3\" apw3r ringtone0"));
}

TEST_F(AlarmSoundManagerTest, RingToneDuringACallPlaysByTheRingToneScript) {
    settings.SetCall(handset::CallState::Incoming);
    Play(SOUND_RING, kWakeTone);
    Lines lines = TakeLines();
    EXPECT_TRUE(AnyLineWith(lines, "[QV][E/I] IncomingCall status."));
    EXPECT_FALSE(AnyLineWith(lines, "CallTalking"));  // asked only when no call rings in
    // During a call the alarm's own script and class, as3pw3r HNVALARM, give way to those of the
    // ring tone. The tone itself stays the same.
    EXPECT_TRUE(AnyLineWith(lines, "sound \"\\Windows\\Wake.mp3\" apw3r ringtone0"));
    Stop();

    settings.SetCall(handset::CallState::Talking);
    Play(SOUND_RING, kWakeTone);
    lines = TakeLines();
    EXPECT_TRUE(AnyLineWith(lines, "[QV][E/I] CallTalking status."));
    EXPECT_TRUE(AnyLineWith(lines, "sound \"\\Windows\\Wake.mp3\" apw3r ringtone0"));
}

TEST_F(AlarmSoundManagerTest, FmRadioWithAnEarphoneDrivesTheRadio) {
    ReadyForRadio();
    Play(SOUND_FMRADIO, u"8750");
    const Lines lines = TakeLinesWithoutTime();
    // The order counts: switch on with the region, the three set-up requests, then the frequency
    // and the level.
    EXPECT_EQ(driver().Requests(), (std::vector<FmRadioDriver::Request>{{handset::kFmRadioSwitchOn, 2},
                                                                         {handset::kFmRadioSetUp11, 1},
                                                                         {handset::kFmRadioSetUp12, 1},
                                                                         {handset::kFmRadioSetUp10, 1},
                                                                         {handset::kFmRadioTune, 8750},
                                                                         {handset::kFmRadioLevel, 30}}));
    EXPECT_TRUE(AnyLineWith(lines, "@ write HKLM\\System\\State\\Harnova\\FMRadio Frequency dword 8750"));
    EXPECT_TRUE(AnyLineWith(lines, "@ radio on 8750"));
    EXPECT_FALSE(AnyLineWith(lines, "RingPlaying"));
    EXPECT_FALSE(AnyLineWith(lines, "invalid sound file"));  // the frequency is never checked as a file

    // Forgets the requests of Play, so that the switch-off sent by Pause stands alone.
    driver().ClearRequests();
    Pause();
    EXPECT_EQ(driver().Requests(), (std::vector<FmRadioDriver::Request>{{handset::kFmRadioSwitchOff, 2}}));
    Resume();
    EXPECT_TRUE(driver().IsOn());
    EXPECT_EQ(8750u, driver().Frequency());
    Stop();
    EXPECT_FALSE(driver().IsOn());
    // The first "radio on" was taken with the lines after Play, so this list starts at Pause and
    // shows that Resume tuned to the same frequency again.
    EXPECT_EQ(LinesWith(TakeLinesWithoutTime(), "@ radio"), (Lines{"@ radio off", "@ radio on 8750", "@ radio off"}));
}

TEST_F(AlarmSoundManagerTest, FmRadioTunesToZeroForAFrequencyThatIsNoNumber) {
    ReadyForRadio();
    Play(SOUND_FMRADIO, u"FM");
    // Text without digits converts to 0, and the driver is still asked to tune to it.
    EXPECT_TRUE(driver().IsTuned());
    EXPECT_EQ(0u, driver().Frequency());
}

TEST_F(AlarmSoundManagerTest, FmRadioWithoutAnEarphoneBecomesTheDefaultRingTone) {
    // A region alone is not enough: the earphone decides whether the radio is used, and here it is
    // left out.
    settings.SetFmRegion(2);
    Play(SOUND_FMRADIO, u"8750");
    Lines lines = TakeLines();
    EXPECT_EQ(LinesWith(lines, "sound \""),
              (Lines{"@ 2026-01-05 09:00:00 sound \"\\Windows\\Harnova Tune .mp3\" apw3r ringtone0"}));
    EXPECT_FALSE(AnyLineWith(lines, "RingPlaying"));
    EXPECT_TRUE(driver().Requests().empty());

    // From now on it is a ring-tone alert.
    Resume();
    // The Play above used the ring-tone script. Resume picks by the new type and so uses the
    // alarm's script and class.
    EXPECT_TRUE(AnyLineWith(TakeLines(), "sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM"));
    Stop();
    EXPECT_TRUE(AnyLineWith(TakeLines(), "write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 0"));
}

TEST_F(AlarmSoundManagerTest, FmRadioWithoutARegionIsSilentButKeepsItsTimeOut) {
    settings.SetEarphone(true);
    // The first round has no region value at all, the second stores 0xFFFFFFFF. Both must behave
    // alike.
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        if (stored) settings.SetFmRegion(0xFFFFFFFF);  // the same as no region
        Play(SOUND_FMRADIO, u"8750");
        EXPECT_EQ(STATUS_PLAYING, Status());
        hs.RunFor(45000);
        EXPECT_EQ(STATUS_STOPPED, Status());
    }
    EXPECT_TRUE(driver().Requests().empty());
    // Nothing was taken in this test, so the fixture's lines still hold both rounds: a missing
    // region is not logged as an error.
    EXPECT_FALSE(AnyLineWith(lines, "[A/E]"));
    EXPECT_EQ(2u, SoundStops().size());
}

TEST_F(AlarmSoundManagerTest, FmRadioDriverThatFailsLeavesTheAlertSilentWithItsTimeOut) {
    ReadyForRadio();
    for (const char* call : {"CreateFileW", "DeviceIoControl"}) {
        SCOPED_TRACE(call);
        // One failure each: the first round cannot open the driver, the second loses the switch-on
        // request. After either, Play sends no further request.
        hs.faults().Arm(call, 1);
        Play(SOUND_FMRADIO, u"8750");
        EXPECT_TRUE(AnyLineWith(TakeLines(), "[QV][A/E] CFmRadioDrvInterface::AlarmRadioOn(2, 8750) fail."));
        EXPECT_FALSE(driver().IsOn());
        EXPECT_EQ(STATUS_PLAYING, Status());
        hs.RunFor(45000);
        EXPECT_EQ(STATUS_STOPPED, Status());
    }
    EXPECT_EQ(2u, SoundStops().size());
    // Neither switch-on reached the driver, so neither Stop sent a switch-off.
    EXPECT_TRUE(driver().Requests().empty());
}

TEST_F(AlarmSoundManagerTest, FmRadioAppGivesWayForTwoSecondsOnlyWhenItsRadioWasOn) {
    struct Case {
        const char* what;
        bool radioOn;
        bool window;
        std::vector<UINT> postedAtPlay;
        std::vector<UINT> postedAtStop;
        const char* soundStarts;
    };
    const Case cases[] = {
        {"playing", true, true, {0x8067}, {0x8067, 0x8066}, "09:00:02"},
        {"no window", true, false, {}, {}, "09:00:02"},
        {"stopped", false, true, {}, {}, "09:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts at 09:00:00 again, so the expected start times can be fixed: 09:00:02
        // with the two-second wait, 09:00:00 without.
        hs.SetLocalTimeQuietly(handset::WallFromParts(2026, 1, 5, 9, 0, 0));
        if (c.window) {
            hs.apps().SetFmRadio(c.radioOn ? handset::FmRadioAppState::Playing : handset::FmRadioAppState::Stopped);
        } else {
            hs.apps().SetFmRadio(handset::FmRadioAppState::Closed);
            // With no window, the registry value is what tells the manager that the radio is on.
            // The wait then still applies, though there is nobody to post to.
            SetDword(HKEY_LOCAL_MACHINE, handset::kFmRadioKey, u"RadioOn", c.radioOn ? 1 : 0);
        }
        // The list of received messages grows over all cases, so each case looks at what came
        // after this point.
        const size_t before = hs.apps().fmRadio().Received().size();
        auto received = [&] {
            const auto& all = hs.apps().fmRadio().Received();
            return std::vector<UINT>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        };
        TakeLines();
        Play(SOUND_RING, kWakeTone);
        hs.RunFor(2000);
        Lines lines = TakeLines();
        EXPECT_TRUE(AnyLineWith(lines, std::string("m_bFmRadioOnBefore = ") + (c.radioOn ? "1" : "0")));
        const Lines started = LinesWith(lines, "sound \"");
        ASSERT_EQ(1u, started.size());
        EXPECT_NE(std::string::npos, started[0].find(c.soundStarts));
        EXPECT_EQ(c.postedAtPlay, received());
        // Pause and Resume leave the radio application alone; it gets its 0x8066 at Stop and not
        // earlier.
        Pause();
        Resume();
        EXPECT_EQ(c.postedAtPlay, received());
        Stop();
        EXPECT_EQ(c.postedAtStop, received());
        // Lets the last tick of this alert run out before the next case sets the clock back.
        hs.RunFor(2000);
    }
}

TEST_F(AlarmSoundManagerTest, MediaPlayerIsPausedOnlyWhenPlayingAndResumedOnlyByTheAlertThatPausedIt) {
    // A player that is already paused gets no message, and Stop must not start it either.
    hs.apps().SetMediaPlayer(handset::MediaPlayerState::Paused);
    Play(SOUND_RING, kWakeTone);
    Stop();
    EXPECT_TRUE(hs.apps().mediaPlayer().Received().empty());

    hs.apps().SetMediaPlayer(handset::MediaPlayerState::Playing);
    Play(SOUND_RING, kWakeTone);
    // 0x812E is posted at Play to pause the player and 0x812C at Stop to resume it.
    EXPECT_EQ(hs.apps().mediaPlayer().Received(), (std::vector<UINT>{0x812E}));
    Stop();
    EXPECT_EQ(hs.apps().mediaPlayer().Received(), (std::vector<UINT>{0x812E, 0x812C}));

    // The player goes away while it is paused: nothing to resume, and nothing is left owed.
    Play(SOUND_RING, kWakeTone);
    hs.apps().SetMediaPlayer(handset::MediaPlayerState::Closed);
    Stop();
    // A new window that this manager did not pause. If the last Stop had kept the resume owed, the
    // next one would post 0x812C here.
    hs.apps().SetMediaPlayer(handset::MediaPlayerState::Paused);
    Play(SOUND_RING, kWakeTone);
    Stop();
    EXPECT_TRUE(AnyLineWith(lines, "post \"WMPclass\" 0x812e"));
    // The third entry is the pause of the alert during which the player closed; no resume follows
    // it.
    EXPECT_EQ(hs.apps().mediaPlayer().Received(), (std::vector<UINT>{0x812E, 0x812C, 0x812E}));
}

TEST_F(AlarmSoundManagerTest, FlagsStayUpWhileACallPausesTheAlert) {
    // The result is empty when the value does not exist, so comparing with 0 after Stop also
    // proves that the value was written and not deleted.
    const auto alarmState = [this] { return GetDword(HKEY_CURRENT_USER, u"Software\\Harnova\\Camera", u"AlarmState"); };
    const auto ringPlaying = [this] {
        return GetDword(HKEY_CURRENT_USER, u"Software\\Harnova\\Clock\\Alarm", u"RingPlaying");
    };
    Play(SOUND_RING, kWakeTone);
    Pause();
    EXPECT_EQ(1u, alarmState());
    EXPECT_EQ(1u, ringPlaying());
    Resume();
    EXPECT_EQ(1u, alarmState());
    Stop();
    EXPECT_EQ(0u, alarmState());
    EXPECT_EQ(0u, ringPlaying());
}

TEST_F(AlarmSoundManagerTest, MissingLibraryLeavesTheAlertSilentWithItsStatusAndTimeOut) {
    // The sound library cannot be loaded once. Windows error 126 is "module not found".
    hs.faults().Arm("LoadLibraryW", 1);
    Play(SOUND_RING, kWakeTone);
    const Lines lines = TakeLines();
    EXPECT_TRUE(AnyLineWith(lines, "[QV][A/E] LoadLibrary(Velsona.dll) failed, error = 126"));
    EXPECT_FALSE(AnyLineWith(lines, "sound \""));
    // With no library to ask, the tone is not taken for a rejected one and no default is tried.
    EXPECT_FALSE(AnyLineWith(lines, "invalid sound file"));
    EXPECT_EQ(STATUS_PLAYING, Status());
    hs.RunFor(45000);
    // The missing sound does not hold up the rest: the timer runs its 45 s and the window hears of
    // the end.
    EXPECT_EQ(SoundStops(), (std::vector<LPARAM>{kAlertId}));
}

}  // namespace
