// The sound judge against alerts recorded from qvsim and trimmed: as printed
// they are clean, and each fault made in their text (a sound that runs past
// its 45 seconds or is cut short by an early tick, a missing or stray
// "RingPlaying" write) is caught, while a sound under a failed call or cut off
// by its instance's end is left alone.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SoundJudge.h"

namespace qvsimcheck {
namespace {

// Each line: the second it came at, then what was printed (an event without
// its time stamp). The ticks between the first and the 44th are left out.
const char kRingToneAlert[] =
    "0 [QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Harnova Tune .mp3)\n"
    "0 write HKCU\\Software\\Harnova\\Camera AlarmState dword 1\n"
    "0 write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 1\n"
    "0 sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM\n"
    "0 [QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "1 [QV][A/I] CAlarmSoundManager::_PlayingTimerCb - m_uStatus(1), dwTimerCount(1)\n"
    "44 [QV][A/I] CAlarmSoundManager::_PlayingTimerCb - m_uStatus(1), dwTimerCount(44)\n"
    "45 [QV][A/I] CAlarmSoundManager::_PlayingTimerCb - m_uStatus(1), dwTimerCount(45)\n"
    "45 [QV][A/I] CAlarmSoundManager::Stop\n"
    "45 sound stop\n"
    "45 [QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "45 write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 0\n"
    "45 write HKCU\\Software\\Harnova\\Camera AlarmState dword 0\n"
    "45 [QV][A/I] OnNotifySoundStop(0x01000003)\n";

// A radio alert with no earphone: the default tone with the ring-tone script,
// stopped by a key after 12 seconds.
const char kRadioFallbackAlert[] =
    "0 [QV][A/I] CAlarmSoundManager::Play(3, 8750)\n"
    "0 write HKCU\\Software\\Harnova\\Camera AlarmState dword 1\n"
    "0 sound \"\\Windows\\Harnova Tune .mp3\" apw3r ringtone0\n"
    "0 [QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "12 [QV][A/I] CAlarmSoundManager::_PlayingTimerCb - m_uStatus(1), dwTimerCount(12)\n"
    "12 [QV][A/I] OnNotifyUserAction(0, 0x01000004)\n"
    "12 [QV][A/I] CAlarmSoundManager::Stop\n"
    "12 sound stop\n"
    "12 [QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "12 write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 0\n"
    "12 write HKCU\\Software\\Harnova\\Camera AlarmState dword 0\n";

// A ring-tone alert paused by an incoming call at 43 seconds and stopped,
// still paused, by the 45-second tick; the lines printed while paused carry
// the time of the pause's event, the last one before them.
const char kPausedAlert[] =
    "0 [QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Harnova Tune .mp3)\n"
    "0 write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 1\n"
    "0 sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM\n"
    "0 [QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "43 [QV][A/I] CAlarmSoundManager::Pause\n"
    "43 sound stop\n"
    "43 [QV][A/I] CAlarmSoundManager::SetStatus(2)\n"
    "43 [QV][A/I] CAlarmSoundManager::Pause\n"
    "43 [QV][A/I] CAlarmSoundManager::_PlayingTimerCb - m_uStatus(2), dwTimerCount(44)\n"
    "43 [QV][A/I] CAlarmSoundManager::_PlayingTimerCb - m_uStatus(2), dwTimerCount(45)\n"
    "43 [QV][A/I] CAlarmSoundManager::Stop\n"
    "43 [QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "45 write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 0\n"
    "45 write HKCU\\Software\\Harnova\\Camera AlarmState dword 0\n";

// A radio alert with an earphone, paused by a call at 10 seconds that ends
// at once, and ended by its 45-second tick.
const char kRadioAlert[] =
    "0 [QV][A/I] CAlarmSoundManager::Play(3, 8750)\n"
    "0 write HKCU\\Software\\Harnova\\Camera AlarmState dword 1\n"
    "0 radio on 8750\n"
    "0 [QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "10 > call incoming\n"
    "10 [QV][A/I] CAlarmSoundManager::Pause\n"
    "10 radio off\n"
    "10 [QV][A/I] CAlarmSoundManager::SetStatus(2)\n"
    "10 > call end\n"
    "10 [QV][A/I] CAlarmSoundManager::Resume\n"
    "10 radio on 8750\n"
    "10 [QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "45 [QV][A/I] CAlarmSoundManager::_PlayingTimerCb - m_uStatus(1), dwTimerCount(45)\n"
    "45 [QV][A/I] CAlarmSoundManager::Stop\n"
    "45 radio off\n"
    "45 [QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "45 write HKCU\\Software\\Harnova\\Camera AlarmState dword 0\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string WithoutLine(const std::string& text, const std::string& line) { return Replaced(text, line + "\n", ""); }

// A recorded ring-tone alert as if its `Play` had been given another type,
// without the "RingPlaying" writes that only ring tones make.
std::string Retyped(const std::string& alert, long type) {
    std::string out;
    std::istringstream lines(Replaced(alert, "Play(0, ", "Play(" + std::to_string(type) + ", "));
    for (std::string line; std::getline(lines, line);)
        if (line.find(" RingPlaying dword ") == std::string::npos) out += line + "\n";
    return out;
}

struct Judged {
    std::vector<Violation> violations;
    long sounds = 0;
};

// Feeds the lines as the oracle does, the run reaching `endSecond`; with
// `failedCall`, a platform call is armed to fail from the line that has it;
// with `call`, a phone call rings in throughout.
Judged JudgeLines(const std::string& text, long endSecond = 120, const std::string& failedCall = "", bool call = false) {
    SoundJudge judge;
    judge.CallState(call ? "incoming" : "end", 0, true);
    Judged judged;
    std::istringstream lines(text);
    std::string line;
    bool unsure = false;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        const LocalMs at = std::stol(line.substr(0, space)) * kSecond;
        const std::string what = line.substr(space + 1);
        // "> call ...": the script tells the phone of a call.
        if (what.rfind("> call ", 0) == 0) {
            judge.CallState(what.substr(7), at, true);
            continue;
        }
        judge.Observe(what, at, 1, &judged.violations);
        unsure = unsure || (!failedCall.empty() && what.find(failedCall) != std::string::npos);
        if (unsure) judge.Unsure();
        judge.Reached(at, 1, &judged.violations);
    }
    judge.Reached(endSecond * kSecond, 2, &judged.violations);
    judge.Finish(endSecond * kSecond, &judged.violations);
    judged.sounds = judge.judgedSounds();
    return judged;
}

std::string Invariants(const Judged& judged) {
    std::string names;
    for (const Violation& v : judged.violations) names += (names.empty() ? "" : " ") + v.invariant + " (" + v.message + ")";
    return names;
}

TEST(SoundJudge, RecordedAlertsAreClean) {
    for (const char* recorded : {kRingToneAlert, kRadioFallbackAlert, kPausedAlert, kRadioAlert}) {
        const Judged judged = JudgeLines(recorded);
        EXPECT_EQ(Invariants(judged), "") << recorded;
        EXPECT_EQ(judged.sounds, 1);
    }
    // Two alerts one after the other are judged each on its own.
    std::string radioLater;
    std::istringstream lines(kRadioFallbackAlert);
    for (std::string line; std::getline(lines, line);)
        radioLater += std::to_string(100 + std::stol(line)) + line.substr(line.find(' ')) + "\n";
    const Judged both = JudgeLines(std::string(kRingToneAlert) + radioLater, 200);
    EXPECT_EQ(Invariants(both), "");
}

// The recorded ring-tone alert with its sound started by `scriptAndEvent`.
std::string WithScript(const std::string& scriptAndEvent) {
    return Replaced(kRingToneAlert, "as3pw3r HNVALARM", scriptAndEvent);
}

// The recorded ring-tone alert up to its first tick, without its stop.
std::string Unstopped() {
    const std::string recorded = kRingToneAlert;
    return recorded.substr(0, recorded.find("44 "));
}

// The recorded ring-tone alert paused by a call at 10 seconds that ends at 20.
std::string PausedByACall() {
    const std::string recorded = kRingToneAlert;
    const size_t stop = recorded.find("44 ");
    return Unstopped() +
           "10 > call incoming\n"
           "10 [QV][A/I] CAlarmSoundManager::Pause\n"
           "10 sound stop\n"
           "10 [QV][A/I] CAlarmSoundManager::SetStatus(2)\n"
           "20 > call end\n"
           "20 [QV][A/I] CAlarmSoundManager::Resume\n"
           "20 sound stop\n"
           "20 sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM\n"
           "20 [QV][A/I] CAlarmSoundManager::SetStatus(1)\n" +
           recorded.substr(stop);
}

// The recorded ring-tone alert, its stop made by the tick that counted `tick`
// at second `second`.
std::string StoppedByTick(long tick, long second) {
    const std::string at = std::to_string(second) + " ";
    return Unstopped() + at + "[QV][A/I] CAlarmSoundManager::_PlayingTimerCb - m_uStatus(1), dwTimerCount(" +
           std::to_string(tick) + ")\n" + at + "[QV][A/I] CAlarmSoundManager::Stop\n" + at + "sound stop\n" + at +
           "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n" + at +
           "write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 0\n";
}

TEST(SoundJudge, CatchesFaultsMadeInTheRecord) {
    struct Case {
        const char* fault;
        std::string output;
        long endSecond;
        const char* invariant;
        bool call = false;  // a call rings in throughout
    };
    const std::vector<Case> cases = {
        {"the stop comes at 60 s", StoppedByTick(60, 60), 120, "sound-timeout"},
        {"the tick that counts 30 stops it", StoppedByTick(30, 30), 120, "sound-timeout"},
        {"it never stops", Unstopped(), 60, "sound-timeout"},
        {"no \"RingPlaying\" 0 at the stop",
         WithoutLine(kRingToneAlert, "45 write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 0"), 120,
         "ring-playing"},
        {"no \"RingPlaying\" 1 at the start",
         WithoutLine(kRingToneAlert, "0 write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 1"), 120,
         "ring-playing"},
        {"a system sound writes \"RingPlaying\"",
         Replaced(Replaced(kRingToneAlert, "Play(0, ", "Play(2, "), "as3pw3r HNVALARM", "apw3r ringtone0"), 120,
         "ring-playing"},
        {"a system sound plays with the alarm script", Retyped(kPausedAlert, 2), 120, "sound-start"},
        {"a ring tone during a call plays with the alarm script", kRingToneAlert, 120, "sound-start", true},
        {"a call does not pause the sound",
         Replaced(PausedByACall(), "10 [QV][A/I] CAlarmSoundManager::Pause\n10 sound stop\n10 [QV][A/I] CAlarmSoundManager::SetStatus(2)\n", ""),
         120, "sound-call"},
        {"an answered call does not pause the sound that started as it rang",
         Replaced(WithScript("apw3r ringtone0"), "44 ", "10 > call talking\n44 "), 120, "sound-call", true},
        {"the call's end does not resume the sound",
         Replaced(PausedByACall(),
                  "20 [QV][A/I] CAlarmSoundManager::Resume\n20 sound stop\n"
                  "20 sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM\n20 [QV][A/I] CAlarmSoundManager::SetStatus(1)\n",
                  ""),
         120, "sound-call"},
        {"a ring tone with no call plays with the ring-tone script", WithScript("apw3r ringtone0"), 120, "sound-start"},
        {"a ring tone plays another file",
         Replaced(kRingToneAlert, "sound \"\\Windows\\Harnova Tune .mp3\"", "sound \"\\My Documents\\tone.mp3\""), 120,
         "sound-start"},
        {"a ring tone starts nothing",
         WithoutLine(kRingToneAlert, "0 sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM"), 120, "sound-start"},
        {"a radio alert tunes another frequency",
         Replaced(Replaced(WithoutLine(kRadioFallbackAlert, "12 write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 0"), "0 sound \"\\Windows\\Harnova Tune .mp3\" apw3r ringtone0", "0 radio on 10105"),
                  "12 sound stop", "12 radio off"),
         120, "sound-start"},
        {"a sound of a type it does not know plays",
Retyped(kRingToneAlert, -1), 120, "sound-start"},
        {"a radio fallback writes \"RingPlaying\" 1 at its start",
         Replaced(kRadioFallbackAlert, "0 sound ",
                  "0 write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 1\n0 sound "),
         120, "ring-playing"},
        {"the radio stays on at the pause", WithoutLine(kRadioAlert, "10 radio off"), 120, "radio-off"},
        {"the radio stays on at the stop", WithoutLine(kRadioAlert, "45 radio off"), 120, "radio-off"},
        {"a radio that played writes \"RingPlaying\" 0",
         Replaced(Replaced(kRadioFallbackAlert, "0 sound \"\\Windows\\Harnova Tune .mp3\" apw3r ringtone0", "0 radio on 8750"),
                  "12 sound stop", "12 radio off"),
         120, "ring-playing"},
    };
    // The 45th tick at second 45 or 46 is on time; a ring tone during a call
    // plays with the phone's ring-tone script.
    EXPECT_EQ(Invariants(JudgeLines(StoppedByTick(45, 46))), "");
    EXPECT_EQ(Invariants(JudgeLines(WithScript("apw3r ringtone0"), 120, "", true)), "");
    EXPECT_EQ(Invariants(JudgeLines(PausedByACall())), "");
    for (const Case& c : cases) {
        const Judged judged = JudgeLines(c.output, c.endSecond, "", c.call);
        ASSERT_EQ(judged.violations.size(), 1u) << c.fault << ": " << Invariants(judged);
        EXPECT_EQ(judged.violations[0].invariant, c.invariant) << c.fault;
    }
}

TEST(SoundJudge, LeavesAloneWhatItCannotJudge) {
    const std::string endless = Unstopped();
    // Under a failed call from the start of the alert: neither the missing stop
    // nor the missing writes are held against it.
    EXPECT_EQ(Invariants(JudgeLines(endless, 300, "Play(0")), "");
    const Judged failed = JudgeLines(WithoutLine(kRingToneAlert, "45 write HKCU\\Software\\Harnova\\Clock\\Alarm RingPlaying dword 0"),
                                     120, "Play(0");
    EXPECT_EQ(Invariants(failed), "");
    EXPECT_EQ(failed.sounds, 0);
    // The instance ended while it played: its sound went with it.
    SoundJudge judge;
    std::vector<Violation> violations;
    std::istringstream lines(endless);
    std::string line;
    while (std::getline(lines, line)) judge.Observe(line.substr(line.find(' ') + 1), 0, 1, &violations);
    judge.InstanceEnded();
    judge.Reached(300 * kSecond, 2, &violations);
    judge.Finish(300 * kSecond, &violations);
    EXPECT_TRUE(violations.empty());
    // The same without the end is caught, so the check above can fail.
    SoundJudge open;
    std::istringstream again(endless);
    while (std::getline(again, line)) open.Observe(line.substr(line.find(' ') + 1), 0, 1, &violations);
    open.Reached(300 * kSecond, 2, &violations);
    EXPECT_EQ(violations.size(), 1u);
}

}  // namespace
}  // namespace qvsimcheck
