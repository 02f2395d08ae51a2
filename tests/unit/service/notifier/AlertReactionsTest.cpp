// What the alerts do about keys and taps, calls, power-off events and a sound
// that runs out by itself.
#include <gtest/gtest.h>

#include "app/Messages.h"
#include "input/InputManager.h"
#include "unit/service/notifier/AlertFixture.h"
#include "windows/WindowManager.h"

namespace {

using handset::CallState;
using qvtest::AlertFixture;
using Strings = std::vector<std::string>;

// Checks how a ringing alert answers input from outside: keys, a tap, a call, a power-off event,
// and its own sound ending. Each test stores settings, boots the service, lets the handset clock
// run to ten seconds past the ring, injects the input, then reads the service's trace lines and
// the handset's timed events. Alert ids carry the kind in the top byte and a running number below
// it, shared by both kinds, so a memorial day fired after one alarm is 0x02000002.
constexpr UINT kEndKey = 0x73;

class AlertReactionsTest : public AlertFixture {
protected:
    // The settings are stored before Boot so that the first list read finds them. Stopping at
    // 09:01:10 leaves the alarm ringing, and an input given straight afterwards is stamped
    // 09:01:10 in the events. An empty second leaves alarm 1 alone.
    void FireAlarms(qvtest::SettingValues second = {}) {
        Alarm(u"1", u"Wake up", {{u"Hour", 9}, {u"Minute", 1}, {u"Snooze", 3}});
        if (second.size() != 0) Alarm(u"2", u"Second", second);
        Boot();
        WaitUntil(9, 1, 10);
    }
};

TEST_F(AlertReactionsTest, ABurstOfKeysIsOneActionThatSilencesAndHidesTheSnoozableBubble) {
    FireAlarms();
    // All three inputs are queued before the handset runs, so they reach the service as one burst;
    // running between them would test three separate actions.
    hs.input().Key(0x41, false);
    hs.input().Key(0x42, false);
    hs.input().Tap(10, 10);
    hs.RunUntilIdle();
    EXPECT_EQ(Count("OnNotifyUserAction(0x01000001)"), 1u) << Output();
    EXPECT_EQ(Count("CAlarmSoundManager::Stop"), 1u);
    EXPECT_EQ(Count("m_dwID(0x00000001), m_dwSnooze(3), nSnoozeCount : 0"), 1u);
    EXPECT_EQ(EventTimes("unbubble 0x01000001"), Strings{"09:01:10"});
    WaitUntil(9, 6, 10);
    // Snooze value 3 brings the bubble back five minutes after the ring at 09:01:00, not five
    // minutes after the key at 09:01:10.
    EXPECT_EQ(EventTimes("bubble 0x01000001"), (Strings{"09:01:00", "09:06:00"}));
}

TEST_F(AlertReactionsTest, AKeyHidesEverySnoozableAlarmAndEachComesBackAtItsOwnTime) {
    FireAlarms({{u"Hour", 9}, {u"Minute", 1}, {u"Snooze", 1}});
    ASSERT_EQ(Bubbles().size(), 2u) << Output();
    Key(0x41);
    EXPECT_TRUE(Bubbles().empty());
    WaitUntil(9, 6, 10);
    // Snooze value 1 means one minute, and the alarm keeps coming back each minute although no
    // further key is pressed.
    EXPECT_EQ(EventTimes("bubble 0x01000002"), (Strings{"09:01:00", "09:02:00", "09:03:00", "09:04:00", "09:05:00", "09:06:00"}));
    EXPECT_EQ(EventTimes("bubble 0x01000001"), (Strings{"09:01:00", "09:06:00"}));
}

TEST_F(AlertReactionsTest, AKeySilencesButLeavesTheBubblesThatCannotBeSnoozed) {
    Alarm(u"1", u"No snooze", {{u"Hour", 9}, {u"Minute", 1}, {u"Snooze", 0}});
    MDay(u"1", u"Mum", {{u"Year", 2026}, {u"Month", 1}, {u"Day", 5}, {u"Hour", 9}, {u"Minute", 2}, {u"Notify", 4}});
    Boot();
    WaitUntil(9, 1, 10);
    Key(0x41);
    EXPECT_EQ(EventTimes("sound stop"), Strings{"09:01:10"});
    WaitUntil(9, 2, 10);
    Key(0x41);
    // The id shows that the hook has moved on from the alarm to the memorial day, which fired
    // second.
    EXPECT_EQ(Count("OnNotifyUserAction(0x02000002)"), 1u) << Output();
    EXPECT_EQ(EventTimes("sound stop"), (Strings{"09:01:10", "09:02:10"}));
    EXPECT_EQ(Bubbles().size(), 2u);
    EXPECT_EQ(Events("unbubble").size(), 0u);
}

TEST_F(AlertReactionsTest, ACallPausesTheEndKeyOnlyStopsTheHookAndTheCallsEndResumes) {
    FireAlarms();
    Call(CallState::Incoming);
    EXPECT_EQ(Count("CAlarmSoundManager::Pause"), 1u);
    Key(kEndKey, true);
    EXPECT_EQ(Count("CActionHook::Stop()"), 1u) << Output();
    // The end key must leave the sound paused rather than stopped, or the end of the call would
    // have nothing to resume.
    EXPECT_EQ(Count("CAlarmSoundManager::Stop"), 0u);
    EXPECT_EQ(Bubbles().size(), 1u);
    Call(CallState::End);
    // One start is from the ring, the other from the end of the call, because the end key had
    // stopped the hook.
    EXPECT_EQ(Count("CActionHook::Start("), 2u);
    EXPECT_EQ(Count("CAlarmSoundManager::Resume"), 1u);
    EXPECT_EQ(Events("sound \"").size(), 2u) << "the sound starts again";
}

TEST_F(AlertReactionsTest, AnyOtherKeyDuringACallStopsTheSoundForGood) {
    FireAlarms();
    Call(CallState::Talking);
    Key(0x41);
    EXPECT_EQ(Count("CAlarmSoundManager::Stop"), 1u) << Output();
    EXPECT_TRUE(Bubbles().empty());
    Call(CallState::End);
    EXPECT_EQ(Count("CActionHook::Start("), 1u);
    // The opening quote in the pattern matches the start of a sound and leaves out "sound stop".
    EXPECT_EQ(Events("sound \"").size(), 1u);
}

TEST_F(AlertReactionsTest, TheSoundRunningOutDuringACallStopsTheHookAndNothingResumes) {
    FireAlarms();
    Call(CallState::Incoming);
    WaitUntil(9, 1, 50);
    EXPECT_EQ(Count("OnNotifySoundStop(0x01000001)"), 1u) << Output();
    EXPECT_EQ(Count("CActionHook::Stop()"), 1u);
    Call(CallState::End);
    EXPECT_EQ(Count("CActionHook::Start("), 1u);
    EXPECT_EQ(Events("sound \"").size(), 1u);
    // A sound that runs out is no user action, so the bubble stays up.
    EXPECT_EQ(Bubbles().size(), 1u);
}

TEST_F(AlertReactionsTest, APowerOffEventStopsTheSoundAndHidesSnoozableBubblesEvenWhenSilent) {
    FireAlarms();
    PowerIdle();
    EXPECT_EQ(EventTimes("sound stop"), Strings{"09:01:10"}) << Output();
    EXPECT_EQ(Count("CActionHook::Stop()"), 1u);
    EXPECT_TRUE(Bubbles().empty());
    WaitUntil(9, 6, 50);  // back, and its sound has run out
    ASSERT_EQ(Bubbles().size(), 1u);
    PowerIdle();
    EXPECT_EQ(EventTimes("unbubble 0x01000001"), (Strings{"09:01:10", "09:06:50"}));
    EXPECT_EQ(Events("sound stop").size(), 2u);
}

// A message the hook posted for an alert it has stopped watching since (it
// was in the queue when the hook moved on) leaves the hook as it is.
TEST_F(AlertReactionsTest, AMessageForAnAlertTheHookNoLongerWatchesLeavesTheHookAlone) {
    FireAlarms();
    ASSERT_EQ(Count("CActionHook::Start("), 1u) << Output();
    HWND notifier = hs.windows().FindWindowByName(u"QVWND:NotifierClass", u"QVWND:NotifierWindow");
    ASSERT_NE(notifier, nullptr);
    constexpr DWORD kOtherAlert = 0x01000077;
    hs.windows().PostMessage(notifier, WM_NOTIFY_SOUND_STOP, 0, static_cast<LPARAM>(kOtherAlert));
    hs.RunUntilIdle();
    // The trace line proves the message arrived, so the zero counts below mean it was ignored and
    // not lost.
    EXPECT_EQ(Count("OnNotifySoundStop(0x01000077)"), 1u) << Output();
    EXPECT_EQ(Count("CActionHook::Stop()"), 0u);
    EXPECT_EQ(Events("sound stop").size(), 0u);
    EXPECT_EQ(Bubbles().size(), 1u);
    // A user action for another alert: the sound and the snoozable bubble go
    // as for any action, but the hook keeps watching its own alert.
    hs.windows().PostMessage(notifier, WM_NOTIFY_USER_ACTION, 0, static_cast<LPARAM>(kOtherAlert));
    hs.RunUntilIdle();
    EXPECT_EQ(Count("OnNotifyUserAction(0x01000077)"), 1u) << Output();
    EXPECT_EQ(Count("CActionHook::Stop()"), 0u);
    EXPECT_EQ(Events("sound stop").size(), 1u);
    EXPECT_TRUE(Bubbles().empty());
    // Still installed: the next key is reported for the alert it watches.
    Key(0x41);
    EXPECT_EQ(Count("OnNotifyUserAction(0x01000001)"), 1u) << Output();
    EXPECT_EQ(Count("CActionHook::Stop()"), 1u);
}

}  // namespace
