// The hook judge against an alert's life recorded from qvsim and trimmed to
// the lines it reads: as printed it is clean, and each fault made in its text
// (a key that does not stop the sound, a hook left installed or never
// started, an input counted that must not be, a power event that does not
// stop the sound) is caught, while a step under a failed call is left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlertLife.h"
#include "HookJudge.h"

namespace qvsimcheck {
namespace {

// A snoozing alarm met by a key, taps in and out of the title band, a call
// with the End key, a power event, a key on a locked device, the sound's own
// end, and a muted re-show. "> COMMAND" begins a step; events without their
// time stamps.
const char kHookLife[] =
    "> wait until 07:00:05\n"
    "bubble 0x01000001 \"Ring\" [Dismiss Snooze] Wake up 7:00 AM\n"
    "[QV][E/I] CActionHook::Start(65568, 32878, 16777217)\n"
    "[QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Harnova Tune .mp3)\n"
    "sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "> key 0x41\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "[QV][A/I] OnNotifyUserAction(0x01000001)\n"
    "[QV][E/I] CActionHook::Stop()\n"
    "[QV][A/I] CAlarmSoundManager::Stop\n"
    "sound stop\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "unbubble 0x01000001\n"
    "> key 0x41\n"
    "> wait until 07:01:05\n"
    "bubble 0x01000001 \"Ring\" [Dismiss Snooze] Wake up 7:00 AM\n"
    "[QV][E/I] CActionHook::Start(65568, 32878, 16777217)\n"
    "[QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Harnova Tune .mp3)\n"
    "sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "> tap 100 10\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "> tap 100 100\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "[QV][A/I] OnNotifyUserAction(0x01000001)\n"
    "[QV][E/I] CActionHook::Stop()\n"
    "[QV][A/I] CAlarmSoundManager::Stop\n"
    "sound stop\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "unbubble 0x01000001\n"
    "> wait until 07:02:05\n"
    "bubble 0x01000001 \"Ring\" [Dismiss Snooze] Wake up 7:00 AM\n"
    "[QV][E/I] CActionHook::Start(65568, 32878, 16777217)\n"
    "[QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Harnova Tune .mp3)\n"
    "sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "> call incoming\n"
    "[QV][A/I] CAlarmSoundManager::Pause\n"
    "sound stop\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(2)\n"
    "> key 0x73 system\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "[QV][A/I] OnNotifyUserAction(0x01000001)\n"
    "[QV][E/I] CActionHook::Stop()\n"
    "> call end\n"
    "[QV][E/I] CActionHook::Start(65568, 32878, 16777217)\n"
    "[QV][A/I] CAlarmSoundManager::Resume\n"
    "sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "> power idle\n"
    "[QV][E/I] get the power off event\n"
    "[QV][E/I] CActionHook::Stop()\n"
    "[QV][A/I] CAlarmSoundManager::Stop\n"
    "sound stop\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "unbubble 0x01000001\n"
    "> wait until 07:03:05\n"
    "bubble 0x01000001 \"Ring\" [Dismiss Snooze] Wake up 7:00 AM\n"
    "[QV][E/I] CActionHook::Start(65568, 32878, 16777217)\n"
    "[QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Harnova Tune .mp3)\n"
    "sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "> lock on\n"
    "> key 0x0d\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "> lock off\n"
    "> wait until 07:03:50\n"
    "[QV][A/I] CAlarmSoundManager::Stop\n"
    "sound stop\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "[QV][A/I] OnNotifySoundStop(0x01000001)\n"
    "[QV][E/I] CActionHook::Stop()\n"
    "> key 0x41\n"
    "> wait until 07:04:05\n"
    "bubble 0x01000001 \"Ring\" [Dismiss Snooze] Wake up 7:00 AM\n"
    "[QV][E/I] CActionHook::Start(65568, 32878, 16777217)\n"
    "[QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Harnova Tune .mp3)\n"
    "sound \"\\Windows\\Harnova Tune .mp3\" as3pw3r HNVALARM\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(1)\n"
    "> mute on\n"
    "> wait until 07:05:05\n"
    "[QV][A/I] CAlarmSoundManager::Stop\n"
    "sound stop\n"
    "[QV][A/I] CAlarmSoundManager::SetStatus(0)\n"
    "[QV][A/I] OnNotifySoundStop(0x01000001)\n"
    "[QV][E/I] CActionHook::Stop()\n"
    "bubble 0x01000001 \"Ring\" [Dismiss] Wake up 7:00 AM\n"
    "[QV][E/I] CActionHook::Start(65568, 32878, 16777217)\n"
    "[QV][A/I] CAlarmSoundManager::Play(0, \\Windows\\Harnova Tune .mp3)\n"
    "> key 0x41\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "[QV][E/I] ETL::JournalRecordProc\n"
    "[QV][A/I] OnNotifyUserAction(0x01000001)\n"
    "[QV][E/I] CActionHook::Stop()\n"
    "[QV][A/I] CAlarmSoundManager::Stop\n"
    "> mute off\n"
    "> wait until 07:06:50\n"
    "> key 0x41\n";

// Each call builds its own judge, so no life carries anything over into the next. `failing` is a
// piece of command text, not of output: PlayLife looks for it in the command without its leading
// "> " and passes a step that holds it on as not judged. Left empty, it lets each step be judged.
std::vector<Violation> JudgeLife(const std::string& text, const std::string& failing = "") {
    HookJudge judge;
    // PlayLife leaves open how a judge is told of a step, so the lambda passes its four arguments
    // on to BeginStep. It holds the judge by reference because Observe and EndStep run on that
    // same object.
    return PlayLife(judge, text, failing,
                    [&judge](const std::vector<std::string>& words, const PhoneState& before, const PhoneState& after,
                             bool judged) { judge.BeginStep(words, before, after, judged); });
}

// Three adjacent lines taken as one block, which works because Edited searches the whole text and
// not line by line. They must match the record exactly: without a match Edited fails its
// expectation and returns the text unchanged. The closing newline belongs to the block, so that
// removing it takes out whole lines.
const char kStopped[] = "[QV][A/I] CAlarmSoundManager::Stop\nsound stop\n[QV][A/I] CAlarmSoundManager::SetStatus(0)\n";
const char kHookStop[] = "[QV][E/I] CActionHook::Stop()\n";
// This line comes seven times in the record, so the anchor passed to Edited has to pick the step.
// After "> call end", for instance, the first match is the start that follows the call and not the
// one at 07:02:05.
const char kHookStart[] = "[QV][E/I] CActionHook::Start(65568, 32878, 16777217)\n";
// Taken out where an input counts and put in where it must not. To add it at the end of a step, a
// case replaces the beginning of the next command with this line followed by that beginning.
const char kUserAction[] = "[QV][A/I] OnNotifyUserAction(0x01000001)\n";

TEST(HookJudge, RecordedLifeIsClean) { EXPECT_EQ(Names(JudgeLife(kHookLife)), ""); }

TEST(HookJudge, CatchesFaultsMadeInTheRecord) {
    const std::string life = kHookLife;
    // Each edit changes the first match after the first anchor. In the title band case the anchor
    // is "> tap 100 100" and the text sought, "> tap", is found at the anchor itself, so the user
    // action lands at the end of the step before, "> tap 100 10". The key that reaches no hook
    // needs two nested edits, because its step prints two JournalRecordProc lines and one edit
    // removes one. For the key after the sound ran out, the line goes in before "> wait until
    // 07:04:05", which closes the key's step and not the 07:03:50 wait.
    const std::vector<FaultInLife> cases = {
        {"a key does not stop the sound", Edited(life, "> key 0x41", kStopped, ""), "sound-user-stop"},
        {"a key leaves the hook installed", Edited(life, "> key 0x41", kHookStop, ""), "hook"},
        {"a key reaches no hook while one is installed",
         Edited(Edited(life, "> key 0x41", "[QV][E/I] ETL::JournalRecordProc\n", ""), "> key 0x41",
                "[QV][E/I] ETL::JournalRecordProc\n", ""),
         "hook"},
        {"the re-show starts no hook", Edited(life, "> wait until 07:01:05", kHookStart, ""), "hook"},
        {"a tap on the title band counts", Edited(life, "> tap 100 100", "> tap", std::string(kUserAction) + "> tap"),
         "user-action"},
        {"a tap that counts does not reach the notifier", Edited(life, "> tap 100 100", kUserAction, ""), "user-action"},
        {"the End key during a call stops the sound",
         Edited(life, "> key 0x73 system", kHookStop, std::string(kHookStop) + kStopped), "sound-user-stop"},
        {"the call's end starts no hook for the paused alert", Edited(life, "> call end", kHookStart, ""), "hook"},
        {"a power event does not stop the sound", Edited(life, "> power idle", kStopped, ""), "sound-power-stop"},
        {"a power event is not heard", Edited(life, "> power idle", "[QV][E/I] get the power off event\n", ""),
         "sound-power-stop"},
        {"the hook stays after its sound ran out",
         Edited(life, "[QV][A/I] OnNotifySoundStop(0x01000001)\n", kHookStop, ""), "hook"},
        {"a key after the sound ran out counts", Edited(life, "> wait until 07:03:50", "> wait until 07:04:05",
                                                         std::string(kUserAction) + "> wait until 07:04:05"),
         "user-action"},
        {"a key on a locked device counts", Edited(life, "> key 0x0d", "> lock off", std::string(kUserAction) + "> lock off"),
         "user-action"},
        {"a muted re-show starts no hook", Edited(life, "> wait until 07:05:05", kHookStart, ""), "hook"},
    };
    // The lambda is needed because a default argument is lost when a function is passed on:
    // ExpectEachCaught calls with one argument, while JudgeLife itself takes two. A fault that
    // yields no violation ends the helper there, and the cases after it are not run.
    ExpectEachCaught(cases, [](const std::string& life) { return JudgeLife(life); });
}

// A step under a failed call is not judged, nor what follows until the
// trace shows the hook stopped again; from there on the judge is back.
TEST(HookJudge, LeavesAloneWhatAFailedCallShapes) {
    // Only the hook's start at 07:01:05 goes; the sound still plays. The trace next shows the hook
    // stopped in "> tap 100 100", so the tap on the title band before it is still left alone,
    // while the ring at 07:02:05 is judged.
    const std::string unstarted = Edited(kHookLife, "> wait until 07:01:05", kHookStart, "");
    EXPECT_EQ(Names(JudgeLife(unstarted, "07:01:05")), "");
    // The same fault two minutes later, in a step whose command does not hold "07:01:05". It must
    // be reported; without this half, a judge that stayed silent for good after a failed call
    // would pass.
    const std::string later = Edited(unstarted, "> wait until 07:03:05", kHookStart, "");
    ASSERT_FALSE(JudgeLife(later, "07:01:05").empty());
    EXPECT_EQ(JudgeLife(later, "07:01:05")[0].invariant, "hook");
}

}  // namespace
}  // namespace qvsimcheck
