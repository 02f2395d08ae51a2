// The judge of what each alert asks to play, against alerts recorded from
// qvsim, one for each sound profile and the mute rule: as printed they are
// clean, and each fault made in their text (a wrong title, type or sound, a
// radio fallback not kept for the re-show, a missing or stray earphone
// warning, a muted play that starts or an unmuted one that does not) is
// caught; a step under a failed call is left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlertLife.h"
#include "SoundChoiceJudge.h"

namespace qvsimcheck {
namespace {

// Alarm 1 on the FM radio with no earphone (snoozed once), alarm 2 on the
// radio with one, 3 vibrating, 4 a system sound of its own tone, 5 a profile
// the rules do not know, a vibrating memorial day, then on a muted phone a
// tone alarm and a vibrating one. The Clock's writes are steps of their own.
const char kChoiceLife[] =
    "> alarm 1 Hour=7 Minute=0 Snooze=1 \"Sound Profile=1\" RadioChannel=10105 Name=\"Radio\"\n"
    "> wait until 07:00:05\n"
    "[QV][A/I] OnFireAlarm: Radio 1\n"
    "bubble 0x01000001 \"Ring\" [Dismiss Snooze] Radio 7:00 AM\n"
    "[QV][A/I] CAlarmSoundManager::Play(2, \\Windows\\Harnova Tune .mp3)\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "bubble 0x04000002 \"FM Radio\" [OK] Earphone not connected. Unable to use FM radio as alert tone.\n"
    "> key 0x41\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "> wait until 07:01:05\n"
    "[QV][A/I] PersTimer/Snooze(21000001)\n"
    "bubble 0x01000001 \"Ring\" [Dismiss Snooze] Radio 7:00 AM\n"
    "[QV][A/I] CAlarmSoundManager::Play(2, \\Windows\\Harnova Tune .mp3)\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "> newest softkey Dismiss\n"
    "delete HKCU\\Software\\Harnova\\Clock\\Alarm\\1\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "> earphone in\n"
    "> fmregion 1\n"
    "> alarm 2 Hour=7 Minute=3 Snooze=0 \"Sound Profile=1\" RadioChannel=9000 Name=\"Tuned\"\n"
    "> wait until 07:03:05\n"
    "[QV][A/I] PersTimer/Snooze(21000001)\n"
    "[QV][A/I] OnFireAlarm: Tuned 2\n"
    "bubble 0x01000003 \"FM Radio\" [Dismiss] Tuned FM Radio: 90.00 MHz 7:03 AM\n"
    "[QV][A/I] CAlarmSoundManager::Play(3, 9000)\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "> newest softkey Dismiss\n"
    "delete HKCU\\Software\\Harnova\\Clock\\Alarm\\2\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "> alarm 3 Hour=7 Minute=5 Snooze=0 \"Sound Profile=2\" Name=\"Buzz\"\n"
    "> wait until 07:05:05\n"
    "[QV][A/I] OnFireAlarm: Buzz 3\n"
    "bubble 0x01000004 \"Vibrate\" [Dismiss] Buzz 7:05 AM\n"
    "[QV][A/I] CAlarmSoundManager::Play(1, *vibrate*)\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "> newest softkey Dismiss\n"
    "delete HKCU\\Software\\Harnova\\Clock\\Alarm\\3\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "> alarm 4 Hour=7 Minute=7 Snooze=0 \"Sound Profile=3\" \"RingTonePath=\\My Documents\\tone.mp3\" Name=\"Sys\"\n"
    "> wait until 07:07:05\n"
    "[QV][A/I] OnFireAlarm: Sys 4\n"
    "bubble 0x01000005 \"System\" [Dismiss] Sys 7:07 AM\n"
    "[QV][A/I] CAlarmSoundManager::Play(2, \\My Documents\\tone.mp3)\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "> newest softkey Dismiss\n"
    "delete HKCU\\Software\\Harnova\\Clock\\Alarm\\4\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "> alarm 5 Hour=7 Minute=9 Snooze=0 \"Sound Profile=7\" Name=\"Odd\"\n"
    "> wait until 07:09:05\n"
    "[QV][A/I] OnFireAlarm: Odd 5\n"
    "bubble 0x01000006 \"\" [Dismiss] Odd 7:09 AM\n"
    "[QV][A/I] CAlarmSoundManager::Play(-1, )\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "> newest softkey Dismiss\n"
    "delete HKCU\\Software\\Harnova\\Clock\\Alarm\\5\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "> mday 1 Name=Day Year=2026 Month=1 Day=5 Hour=7 Minute=11 Notify=9 \"Sound Profile=1\"\n"
    "> wait until 07:11:05\n"
    "[QV][A/I] OnFireMDay: Day 1\n"
    "bubble 0x02000007 \"Memorial day\" [OK] Day Monday, January 05, 2026 7:11 AM\n"
    "[QV][A/I] CAlarmSoundManager::Play(1, *vibrate*)\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "> newest softkey OK\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "> mute on\n"
    "> alarm 6 Hour=7 Minute=13 Snooze=0 Name=\"Muted\"\n"
    "> wait until 07:13:05\n"
    "[QV][A/I] OnFireAlarm: Muted 6\n"
    "bubble 0x01000008 \"Ring\" [Dismiss] Muted 7:13 AM\n"
    "[QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Harnova Tune .mp3)\n"
    "> newest softkey Dismiss\n"
    "delete HKCU\\Software\\Harnova\\Clock\\Alarm\\6\n"
    "> alarm 7 Hour=7 Minute=15 Snooze=0 \"Sound Profile=2\" Name=\"Muted buzz\"\n"
    "> wait until 07:15:05\n"
    "[QV][A/I] OnFireAlarm: Muted buzz 7\n"
    "bubble 0x01000009 \"Vibrate\" [Dismiss] Muted buzz 7:15 AM\n"
    "[QV][A/I] CAlarmSoundManager::Play(1, *vibrate*)\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n";

std::vector<Violation> JudgeLife(const std::string& text, const std::string& failing = "") {
    SoundChoiceJudge judge;
    PhoneState phone;
    return PlayLife(judge, text, failing,
                    [&](const std::vector<std::string>& words, const PhoneState&, const PhoneState& after, bool judged) {
                        phone = after;
                        judge.BeginStep(words, phone, judged);
                    });
}

const char kWarning[] = "bubble 0x04000002 \"FM Radio\" [OK] Earphone not connected. Unable to use FM radio as alert tone.\n";
const char kStarted[] = "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n";
const char kDefaultTonePlay[] = "Play(2, \\Windows\\Harnova Tune .mp3)";

TEST(SoundChoiceJudge, RecordedLifeIsClean) { EXPECT_EQ(Names(JudgeLife(kChoiceLife)), ""); }

TEST(SoundChoiceJudge, CatchesFaultsMadeInTheRecord) {
    const std::string life = kChoiceLife;
    const std::vector<FaultInLife> cases = {
        {"a vibrating alarm is titled System", Edited(life, "OnFireAlarm: Buzz", "\"Vibrate\"", "\"System\""), "sound-choice"},
        {"the radio with an earphone plays the tone", Edited(life, "OnFireAlarm: Tuned", "Play(3, 9000)", kDefaultTonePlay),
         "sound-choice"},
        {"the radio with an earphone tunes the default channel", Edited(life, "OnFireAlarm: Tuned", "Play(3, 9000)", "Play(3, 8750)"),
         "sound-choice"},
        {"the radio's re-show without an earphone goes back to the radio",
         Edited(life, "PersTimer/Snooze", kDefaultTonePlay, "Play(3, 10105)"), "sound-choice"},
        {"the radio's fallback shows no warning", Edited(life, "OnFireAlarm: Radio", kWarning, ""), "fm-warning"},
        {"the radio's re-show warns again", Edited(life, "PersTimer/Snooze", kStarted, std::string(kStarted) + kWarning),
         "fm-warning"},
        {"a system sound plays the default tone", Edited(life, "OnFireAlarm: Sys", "Play(2, \\My Documents\\tone.mp3)", kDefaultTonePlay),
         "sound-choice"},
        {"a profile the rules do not know plays a tone",
         Edited(life, "OnFireAlarm: Odd", "Play(-1, )", "Play(0, \\Windows\\Harnova Tune .mp3)"), "sound-choice"},
        {"a vibrating memorial day plays a ring tone",
         Edited(life, "OnFireMDay: Day", "Play(1, *vibrate*)", "Play(0, \\Windows\\Harnova Tune .mp3)"), "sound-choice"},
        {"a muted tone starts", Edited(life, "OnFireAlarm: Muted 6", "Tune .mp3)\n", std::string("Tune .mp3)\n") + kStarted),
         "mute"},
        {"a muted vibration does not start", Edited(life, "OnFireAlarm: Muted buzz", kStarted, ""), "mute"},
        {"a tone on a phone not muted does not start", Edited(life, "OnFireAlarm: Sys", kStarted, ""), "mute"},
    };
    ExpectEachCaught(cases, [](const std::string& life) { return JudgeLife(life); });
}

// A step under a failed call is not held to the rules; the next alert,
// fired once the Clock's values were read again, is.
TEST(SoundChoiceJudge, LeavesAloneWhatAFailedCallShapes) {
    const std::string tuned = Edited(kChoiceLife, "OnFireAlarm: Tuned", "Play(3, 9000)", kDefaultTonePlay);
    EXPECT_EQ(Names(JudgeLife(tuned, "07:03:05")), "");
    const std::string later = Edited(tuned, "OnFireAlarm: Sys", "Play(2, \\My Documents\\tone.mp3)", kDefaultTonePlay);
    EXPECT_FALSE(JudgeLife(later, "07:03:05").empty());
}

}  // namespace
}  // namespace qvsimcheck
