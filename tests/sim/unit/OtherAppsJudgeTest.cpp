// The judge of what a sound tells the other applications, against a life
// recorded from qvsim with the radio application and the media player
// playing: as printed it is clean, and each fault made in its text (a missing
// or stray "AlarmState" write, a pause or resume not sent or sent where it
// must not be, a wrong "RadioOn" read) is caught; a step under a failed call
// is left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlertLife.h"
#include "OtherAppsJudge.h"

namespace qvsimcheck {
namespace {

// Two alarms at 07:00 (the second refused while the first sounds), a key
// that stops the sound, a re-show, the media player closed and the alarm
// snoozed, then a muted re-show. The phone's commands before the first step
// (the radio application and the media player playing) are its first lines.
const char kAppsLife[] =
    "> fmradio playing\n"
    "> mediaplayer playing\n"
    "> wait until 07:00:05\n"
    "bubble 0x01000001 \"Ring\" [Dismiss Snooze] Wake up 7:00 AM\n"
    "[QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Harnova Tune .mp3)\n"
    "write HKCU\\Software\\Harnova\\Camera AlarmState dword 1\n"
    "[QV][A/I] m_bFmRadioOnBefore = 1\n"
    "post \"FM Radio\" 0x8067\n"
    "post \"WMPclass\" 0x812e\n"
    "sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "bubble 0x01000002 \"Ring\" [Dismiss] Second 7:00 AM\n"
    "[QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Harnova Tune .mp3)\n"
    "[QV][A/I] Colud not play alarm sound(\\Windows\\Harnova Tune .mp3), because \\Windows\\Harnova Tune .mp3 is playing.\n"
    "> key 0x41\n"
    "[QV][A/I] OnNotifyUserAction(0x01000001)\n"
    "[QV][A/I] CAlarmSoundManager::Stop\n"
    "sound stop\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "write HKCU\\Software\\Harnova\\Camera AlarmState dword 0\n"
    "unbubble 0x01000001\n"
    "post \"FM Radio\" 0x8066\n"
    "post \"WMPclass\" 0x812c\n"
    "> wait until 07:01:05\n"
    "bubble 0x01000001 \"Ring\" [Dismiss Snooze] Wake up 7:00 AM\n"
    "[QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Harnova Tune .mp3)\n"
    "write HKCU\\Software\\Harnova\\Camera AlarmState dword 1\n"
    "[QV][A/I] m_bFmRadioOnBefore = 1\n"
    "post \"FM Radio\" 0x8067\n"
    "post \"WMPclass\" 0x812e\n"
    "sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "> close WMPclass WMPwin\n"
    "> newest softkey Snooze\n"
    "unbubble 0x01000001\n"
    "  0x01000001\n"
    "[QV][A/I] CAlarmSoundManager::Stop\n"
    "sound stop\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "write HKCU\\Software\\Harnova\\Camera AlarmState dword 0\n"
    "post \"FM Radio\" 0x8066\n"
    "> wait until 07:01:30\n"
    "> mute on\n"
    "> wait until 07:02:05\n"
    "bubble 0x01000001 \"Ring\" [Dismiss Snooze] Wake up 7:00 AM\n"
    "[QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Harnova Tune .mp3)\n";

std::vector<Violation> JudgeLife(const std::string& text, const std::string& failing = "") {
    OtherAppsJudge judge;
    PhoneState phone;
    return PlayLife(judge, text, failing,
                    [&](const std::vector<std::string>&, const PhoneState&, const PhoneState& after, bool judged) {
                        phone = after;
                        judge.BeginStep(phone, judged);
                    });
}

const char kStateOn[] = "write HKCU\\Software\\Harnova\\Camera AlarmState dword 1\n";
const char kStateOff[] = "write HKCU\\Software\\Harnova\\Camera AlarmState dword 0\n";
const char kPlayerResume[] = "post \"WMPclass\" 0x812c\n";

TEST(OtherAppsJudge, RecordedLifeIsClean) { EXPECT_EQ(Names(JudgeLife(kAppsLife)), ""); }

TEST(OtherAppsJudge, CatchesFaultsMadeInTheRecord) {
    const std::string life = kAppsLife;
    const std::string refusal = "is playing.\n";
    const std::vector<FaultInLife> cases = {
        {"no \"AlarmState\" 1 at the start", Edited(life, "> wait until 07:00:05", kStateOn, ""), "other-apps"},
        {"no \"AlarmState\" 0 at the stop", Edited(life, "> key 0x41", kStateOff, ""), "other-apps"},
        {"a refused play writes \"AlarmState\"", Edited(life, "> wait until 07:00:05", refusal, refusal + kStateOn), "other-apps"},
        {"a muted play writes \"AlarmState\"", life + kStateOn, "other-apps"},
        {"the media player is not paused", Edited(life, "> wait until 07:01:05", "post \"WMPclass\" 0x812e\n", ""), "other-apps"},
        {"the media player is not resumed", Edited(life, "> key 0x41", kPlayerResume, ""), "other-apps"},
        {"a closed media player is resumed", Edited(life, "> newest softkey Snooze", kStateOff, std::string(kStateOff) + kPlayerResume), "other-apps"},
        {"the radio application is not restored", Edited(life, "> newest softkey Snooze", "post \"FM Radio\" 0x8066\n", ""), "other-apps"},
        {"the radio application's \"RadioOn\" is read as 0",
         Edited(life, "> wait until 07:01:05", "m_bFmRadioOnBefore = 1", "m_bFmRadioOnBefore = 0"), "other-apps"},
    };
    ExpectEachCaught(cases, [](const std::string& life) { return JudgeLife(life); });
}

// A sound that starts under a failed call is not held to what it owes, and
// the judge is back from the next quiet step.
TEST(OtherAppsJudge, LeavesAloneWhatAFailedCallShapes) {
    const std::string unwritten = Edited(kAppsLife, "> wait until 07:00:05", kStateOn, "");
    EXPECT_EQ(Names(JudgeLife(unwritten, "07:00:05")), "");
    const std::string later = Edited(unwritten, "> wait until 07:01:05", kStateOn, "");
    EXPECT_FALSE(JudgeLife(later, "07:00:05").empty());
}

}  // namespace
}  // namespace qvsimcheck
