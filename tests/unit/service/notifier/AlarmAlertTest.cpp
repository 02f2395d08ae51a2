// An alarm alert from its fire to its Dismiss: the bubble, the sound and the
// hook, the snooze timer with its count and limit, the soft keys, the check
// for changed settings, and the alert ids the tables hand out.
#include <gtest/gtest.h>

#include "faults/Faults.h"
#include "support/TestNames.h"
#include "unit/service/notifier/AlertFixture.h"
#include "windows/WindowManager.h"

namespace {

using qvtest::AlertFixture;
using Strings = std::vector<std::string>;

// Item ids of the two soft keys as the notifier gets them in WM_COMMAND, for commands aimed at an
// alert that is gone or does not offer the key.
constexpr WORD kDismiss = 32772;
constexpr WORD kSnooze = 32773;
const std::string kDefaultTone = "\\Windows\\Harnova Tune .mp3";
const std::string kSnoozeTimer1 = "\"AppArgTimer:553648129\"";  // 0x20000000 | 0x01000001

class AlarmAlertTest : public AlertFixture {
protected:
    // Alarm 1 "Wake up" at 09:01 with these values besides, fired.
    void FireWakeUp(qvtest::SettingValues extra = {}) {
        // Both writes go to entry 1 before the service starts, so it meets the finished settings.
        // The second carries only the extras; hour and minute stay from the first. The wait ends
        // ten seconds past the fire, which is why a soft key chosen right afterwards acts at
        // 09:01:10.
        Alarm(u"1", u"Wake up", {{u"Hour", 9}, {u"Minute", 1}});
        if (extra.size() != 0) Alarm(u"1", u"Wake up", extra);
        Boot();
        WaitUntil(9, 1, 10);
    }
};

TEST_F(AlarmAlertTest, FireShowsTheBubbleRingsAndArmsTheSnoozeTimerAtOnce) {
    FireWakeUp({{u"Snooze", 3}});
    EXPECT_EQ(Bubbles(), Strings{"0x01000001 \"Ring\" [Dismiss Snooze] Wake up 9:01 AM"}) << Output();
    EXPECT_EQ(Count("CAlarmSoundManager::Play(0, " + kDefaultTone + ")"), 1u);
    EXPECT_EQ(Count("CActionHook::Start("), 1u);
    EXPECT_EQ(EventTimes("wake"), (Strings{"09:01:00", "09:01:00"}));
    EXPECT_EQ(Count("1. SetSystemPowerState(NULL, POWER_STATE_ON, POWER_FORCE); return 0"), 1u);
    EXPECT_EQ(Count("2. SetSystemPowerState(NULL, POWER_STATE_ON, POWER_FORCE); return 0"), 1u);
    // The first count allows one timer in all, the second fixes its due time: code 3 is five
    // minutes, so 09:01:00 gives 09:06:00.
    EXPECT_EQ(Events("notify set", kSnoozeTimer1).size(), 1u);
    EXPECT_EQ(Events("notify set", kSnoozeTimer1 + " 2026-01-05 09:06:00").size(), 1u);
}

// The bubble text is compared whole; play is what stands between the parentheses of the Play line,
// a code and then the tone or channel.
struct ProfileCase {
    DWORD profile;
    bool earphone;
    DWORD channel;
    const char* bubble;
    const char* play;
};

class AlarmProfileTest : public AlarmAlertTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(AlarmProfileTest, TitleHtmlAndSoundFollowTheProfile) {
    const ProfileCase& c = GetParam();
    // The earphone goes in before the service starts; with profile 1 and none plugged, the alert
    // would fall back to the default tone and add a warning bubble.
    if (c.earphone) Earphone(true);
    FireWakeUp({{u"Sound Profile", c.profile}, {u"RadioChannel", c.channel}, {u"Snooze", 3}});
    ASSERT_FALSE(Bubbles().empty()) << Output();
    EXPECT_EQ(Bubbles()[0], c.bubble);
    EXPECT_EQ(Count(std::string("CAlarmSoundManager::Play(") + c.play + ")"), 1u) << Output();
    EXPECT_EQ(Count("[QV][A/E] dwSp = -1"), c.profile > 3 ? 1u : 0u);
}

// The code given to Play is not the profile: 0 gives 0, 1 gives 3, 2 gives 1, 3 gives 2, and the
// unknown 7 gives -1 with an empty title and no tone. The channel counts hundredths of a MHz, so
// 8750 shows as 87.50 and 10105 as 101.05.
INSTANTIATE_TEST_SUITE_P(
    Profiles, AlarmProfileTest,
    ::testing::Values(
        ProfileCase{0, false, 8750, "0x01000001 \"Ring\" [Dismiss Snooze] Wake up 9:01 AM",
                    "0, \\Windows\\Harnova Tune .mp3"},
        ProfileCase{1, true, 8750, "0x01000001 \"FM Radio\" [Dismiss Snooze] Wake up FM Radio: 87.50 MHz 9:01 AM",
                    "3, 8750"},
        ProfileCase{1, true, 10105, "0x01000001 \"FM Radio\" [Dismiss Snooze] Wake up FM Radio: 101.05 MHz 9:01 AM",
                    "3, 10105"},
        ProfileCase{2, false, 8750, "0x01000001 \"Vibrate\" [Dismiss Snooze] Wake up 9:01 AM", "1, *vibrate*"},
        ProfileCase{3, false, 8750, "0x01000001 \"System\" [Dismiss Snooze] Wake up 9:01 AM",
                    "2, \\Windows\\Harnova Tune .mp3"},
        ProfileCase{7, false, 8750, "0x01000001 \"\" [Dismiss Snooze] Wake up 9:01 AM", "-1, "}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) {
        return qvtest::CaseName(info, "profile " + std::to_string(info.param.profile) + " channel " +
                                          std::to_string(info.param.channel));
    });

// After the fallback the title is "Ring", yet Play gets code 2 and not the 0 of a plain ring
// alarm. The earphone is plugged in before the re-show at 09:02 to prove that the alert does not
// return to the radio. Counts run from the start of the test, so 2 means the fire and one re-show.
TEST_F(AlarmAlertTest, FmRadioWithoutEarphoneFallsBackToTheDefaultToneForGood) {
    FireWakeUp({{u"Sound Profile", 1}, {u"Snooze", 1}});
    EXPECT_EQ(Bubbles(), (Strings{"0x01000001 \"Ring\" [Dismiss Snooze] Wake up 9:01 AM",
                                  "0x04000002 \"FM Radio\" [OK] Earphone not connected. Unable to use FM radio as "
                                  "alert tone."}))
        << Output();
    EXPECT_EQ(Count("CAlarmSoundManager::Play(2, " + kDefaultTone + ")"), 1u);
    // Its OK changes nothing; the re-show plays the same tone, without a second warning.
    ASSERT_TRUE(Choose(0x04000002, u"OK"));
    Earphone(true);
    WaitUntil(9, 2, 10);
    EXPECT_EQ(Count("CAlarmSoundManager::Play(2, " + kDefaultTone + ")"), 2u) << Output();
    EXPECT_EQ(Events("bubble 0x04").size(), 1u);
    EXPECT_EQ(Events("bubble 0x01000001").size(), 2u);
}

// The menus and icons the service holds loaded: an alert's bubble keeps one
// of each while the alert lives, the FM-radio warning's until its OK.
std::pair<size_t, size_t> Loaded(handset::Handset& phone) {
    size_t menus = 0, icons = 0;
    for (const auto& [pid, count] : phone.windows().MenuCounts()) menus += count;
    for (const auto& [pid, count] : phone.windows().IconCounts()) icons += count;
    return {menus, icons};
}

TEST_F(AlarmAlertTest, TheFmRadioWarningsIconAndMenuGoAtItsOkOrWhenTheShellRefusesIt) {
    using Loads = std::pair<size_t, size_t>;
    // Snooze 0 arms no timer, so no re-show can load a menu or icon during the waits.
    FireWakeUp({{u"Sound Profile", 1}, {u"Snooze", 0}});
    EXPECT_EQ(Loaded(hs), (Loads{2, 2})) << "the alert's and the warning's";
    ASSERT_TRUE(Choose(0x04000002, u"OK"));
    Wait(1000);
    EXPECT_EQ(Loaded(hs), (Loads{1, 1}));
    Command(kDismiss, 0x01000001);
    Wait(1000);
    EXPECT_EQ(Loaded(hs), (Loads{0, 0}));
    // A second such alarm: the shell takes its bubble but refuses the warning's.
    Alarm(u"2", u"Radio", {{u"Hour", 9}, {u"Minute", 5}, {u"Sound Profile", 1}, {u"Snooze", 0}});
    // The last argument lets one call through first: the alert's own bubble is added, and the next
    // call, for the warning, fails.
    hs.faults().Arm("SHNotificationAdd", 1, std::nullopt, 1);
    WaitUntil(9, 5, 10);
    EXPECT_EQ(Count("SHNotificationAdd failed"), 1u) << Output();
    EXPECT_EQ(Loaded(hs), (Loads{1, 1})) << "the alert's only";
}

// The fire and the first four re-shows each arm a timer, which makes five, due from 09:06 to
// 09:26. The fifth re-show arms none and loses its Snooze key, so the bubble still stands an hour
// later. Play counts six: the fire and five re-shows.
TEST_F(AlarmAlertTest, SnoozedEveryTimeItComesBackFiveTimesThenWaitsForDismiss) {
    FireWakeUp({{u"Snooze", 3}});
    for (unsigned n = 1; n <= 5; ++n) {
        ASSERT_TRUE(Choose(0x01000001, u"Snooze")) << "re-show " << n << "\n" << Output();
        EXPECT_TRUE(Bubbles().empty());
        WaitUntil(9, 1 + 5 * n, 10);
    }
    EXPECT_EQ(EventTimes("bubble 0x01000001"),
              (Strings{"09:01:00", "09:06:00", "09:11:00", "09:16:00", "09:21:00", "09:26:00"}));
    EXPECT_EQ(Bubbles(), Strings{"0x01000001 \"Ring\" [Dismiss] Wake up 9:01 AM"});
    EXPECT_EQ(Count("nSnoozeCount = 5"), 1u);
    EXPECT_EQ(Count("CAlarmSoundManager::Play(0, "), 6u);
    EXPECT_EQ(Events("notify set", kSnoozeTimer1).size(), 5u) << "no sixth timer";
    Wait(3600 * 1000);
    EXPECT_EQ(Events("bubble 0x01000001").size(), 6u);
    EXPECT_EQ(Count("PersTimer/Snooze"), 5u);
    ASSERT_TRUE(Choose(0x01000001, u"Dismiss"));
    EXPECT_EQ(Events("delete HKCU\\Software\\Harnova\\Clock\\Alarm\\1").size(), 1u);
}

// The key is chosen at 09:01:20, yet the bubble is due at 09:06:00 and not 09:06:20, since the
// interval runs from the fire and not from the key. One second before that, nothing may show.
TEST_F(AlarmAlertTest, SnoozeStopsTheSoundAndTheTimerArmedAtTheFireBringsItBack) {
    FireWakeUp({{u"Snooze", 3}});
    WaitUntil(9, 1, 20);
    ASSERT_TRUE(Choose(0x01000001, u"Snooze"));
    EXPECT_EQ(EventTimes("sound stop"), Strings{"09:01:20"});
    EXPECT_EQ(Count("m_dwSnooze : 3, nSnoozeCount : 0"), 1u);
    EXPECT_EQ(Count("CActionHook::Stop()"), 1u);
    WaitUntil(9, 5, 59);
    EXPECT_TRUE(Bubbles().empty());
    WaitUntil(9, 6, 1);
    EXPECT_EQ(EventTimes("bubble 0x01000001"), (Strings{"09:01:00", "09:06:00"}));
    EXPECT_EQ(Count("nSnoozeCount = 1"), 1u);
}

// The alarm with Repeat set survives its Dismiss. Dismiss leaves the timers pending: those armed
// at 09:01 and 09:02 run out at 09:06 and 09:07, before the look at 09:08, and each reports an
// unknown id. A late command for a dismissed alert is reported too, by a line of its own.
TEST_F(AlarmAlertTest, DismissDeletesOnlyAOneShotAlarmAndTheLeftoverTimerFindsNothing) {
    FireWakeUp({{u"Snooze", 3}});
    Alarm(u"2", u"Weekdays", {{u"Hour", 9}, {u"Minute", 2}, {u"Repeat", 1}, {u"RepeatMask", 0x7f}, {u"Snooze", 3}});
    ASSERT_TRUE(Choose(0x01000001, u"Dismiss"));
    EXPECT_EQ(Events("delete HKCU\\Software\\Harnova\\Clock\\Alarm\\1"), Strings{"delete HKCU\\Software\\Harnova\\Clock\\Alarm\\1"});
    EXPECT_EQ(EventTimes("sound stop"), Strings{"09:01:10"});
    WaitUntil(9, 2, 10);
    ASSERT_TRUE(Choose(0x01000002, u"Dismiss")) << Output();
    EXPECT_EQ(Events("delete HKCU\\Software\\Harnova\\Clock\\Alarm\\2").size(), 0u);
    // Both snooze timers still fire; neither finds its alert.
    WaitUntil(9, 8, 0);
    EXPECT_EQ(Count("Something wrong! OnPersistentTimer called with unknown ID"), 2u) << Output();
    EXPECT_TRUE(Bubbles().empty());
    Command(kDismiss, 0x01000001);
    EXPECT_EQ(Count("Something wrong! OnAlarmCommand called with unknown ID"), 1u);
}

struct ChangeCase {
    const char* what;
    bool deleteIt;
    DWORD hour;  // written back as "Hour"
    bool dropped;
};

class AlarmChangedTest : public AlarmAlertTest, public ::testing::WithParamInterface<ChangeCase> {};

// A dropped alert had one timer, the one from the fire, and it is spent on the drop itself, so no
// unknown id turns up by 09:11. The kept alert comes back at 09:06 and 09:11 and arms a new timer
// each time, which makes three. A new name and sound profile do not count as a change; a new hour
// or a deleted entry does.
TEST_P(AlarmChangedTest, ASnoozedAlertWhoseAlarmChangedIsDroppedAtItsExpiry) {
    const ChangeCase& c = GetParam();
    FireWakeUp({{u"Snooze", 3}});
    ASSERT_TRUE(Choose(0x01000001, u"Snooze"));
    if (c.deleteIt)
        DeleteAlarm(u"1");
    else
        Alarm(u"1", u"Renamed", {{u"Hour", c.hour}, {u"Sound Profile", 2}});
    WaitUntil(9, 6, 10);
    EXPECT_EQ(Count("Alarm settings changed, notification removed"), c.dropped ? 1u : 0u) << Output();
    EXPECT_EQ(Events("bubble 0x01000001").size(), c.dropped ? 1u : 2u);
    EXPECT_EQ(Count("CAlarmSoundManager::Play("), c.dropped ? 1u : 2u);
    WaitUntil(9, 11, 10);
    EXPECT_EQ(Count("Something wrong! OnPersistentTimer called with unknown ID"), 0u);
    EXPECT_EQ(Events("notify set", kSnoozeTimer1).size(), c.dropped ? 1u : 3u);
}

INSTANTIATE_TEST_SUITE_P(Changes, AlarmChangedTest,
                         ::testing::Values(ChangeCase{"hour", false, 10, true},
                                           ChangeCase{"name and sound only", false, 9, false},
                                           ChangeCase{"deleted", true, 0, true}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) {
                             return qvtest::CaseName(info, info.param.what);
                         });

// The settings are compared before the key is acted on: an alarm since moved to 09:30 must not be
// deleted by the Dismiss of its 09:01 alert. The alert itself is gone, so the next command finds
// no id.
TEST_F(AlarmAlertTest, ASoftKeyOnAChangedAlarmOnlyDropsTheAlert) {
    FireWakeUp({{u"Snooze", 3}});
    Alarm(u"1", u"Wake up", {{u"Minute", 30}});
    ASSERT_TRUE(Choose(0x01000001, u"Dismiss"));
    EXPECT_EQ(Count("Alarm settings changed, notification removed"), 1u);
    EXPECT_EQ(Events("delete HKCU\\Software\\Harnova\\Clock\\Alarm\\1").size(), 0u);
    EXPECT_EQ(Events("sound stop").size(), 0u) << "the sound is not stopped by the drop";
    Command(kDismiss, 0x01000001);
    EXPECT_EQ(Count("Something wrong! OnAlarmCommand called with unknown ID"), 1u);
}

// Entry 2 is written first, yet entry 1 gets the first id. The silent alert still arms its own
// snooze timer: 553648130 is 0x20000000 | 0x01000002.
TEST_F(AlarmAlertTest, ASecondAlarmWhileTheFirstSoundsGetsItsOwnBubbleButStaysSilent) {
    Alarm(u"2", u"Second", {{u"Hour", 9}, {u"Minute", 1}, {u"Snooze", 1}});
    FireWakeUp({{u"Snooze", 3}});
    EXPECT_EQ(Bubbles(), (Strings{"0x01000001 \"Ring\" [Dismiss Snooze] Wake up 9:01 AM",
                                  "0x01000002 \"Ring\" [Dismiss Snooze] Second 9:01 AM"}))
        << Output();
    EXPECT_EQ(Count("Colud not play alarm sound"), 1u);
    EXPECT_EQ(Count("CActionHook::Start("), 1u);
    EXPECT_EQ(Events("notify set", "\"AppArgTimer:553648130\"").size(), 1u);
    // Dismiss on the silent one stops the sound of the other; the hook stays with the first.
    ASSERT_TRUE(Choose(0x01000002, u"Dismiss"));
    EXPECT_EQ(EventTimes("sound stop"), Strings{"09:01:10"});
    EXPECT_EQ(Count("CActionHook::Stop()"), 0u);
    EXPECT_EQ(Bubbles(), Strings{"0x01000001 \"Ring\" [Dismiss Snooze] Wake up 9:01 AM"});
}

TEST_F(AlarmAlertTest, WithoutSnoozeThereIsNoSnoozeKeyNoTimerAndAForgedSnoozeDoesNothing) {
    FireWakeUp({{u"Snooze", 0}});
    EXPECT_EQ(Bubbles(), Strings{"0x01000001 \"Ring\" [Dismiss] Wake up 9:01 AM"});
    EXPECT_EQ(Events("notify set", "AppArgTimer:5536").size(), 0u);
    EXPECT_EQ(Count("_SetSnoozeTimer"), 0u);
    // The command reaches the notifier although the bubble has no such key. It must be ignored
    // whole: no snooze line, no sound stop, and the bubble stays.
    Command(kSnooze, 0x01000001);
    EXPECT_EQ(Count("m_dwSnooze :"), 0u);
    EXPECT_EQ(Events("sound stop").size(), 0u);
    EXPECT_EQ(Bubbles().size(), 1u);
    Wait(3600 * 1000);
    EXPECT_EQ(Bubbles().size(), 1u) << "held until Dismiss";
}

// Each snooze code's interval, from the fire at 09:01:00: the snooze timer
// armed at the fire falls that long after it; code 0 arms none and offers no
// Snooze key; any other code is a zero interval.
struct SnoozeCodeCase {
    DWORD code;
    const char* timer;  // the snooze timer's due time, or "" for none
};

class AlarmSnoozeCodeTest : public AlarmAlertTest, public ::testing::WithParamInterface<SnoozeCodeCase> {};

TEST_P(AlarmSnoozeCodeTest, ArmsTheTimerOneIntervalAfterTheFire) {
    const SnoozeCodeCase& c = GetParam();
    FireWakeUp({{u"Snooze", c.code}});
    const Strings timers = Events("notify set", kSnoozeTimer1);
    if (c.timer[0] == 0) {
        EXPECT_TRUE(timers.empty()) << Output();
        EXPECT_EQ(Bubbles(), Strings{"0x01000001 \"Ring\" [Dismiss] Wake up 9:01 AM"});
        return;
    }
    // A zero interval comes back at once, five times, by the time looked at.
    ASSERT_FALSE(timers.empty()) << Output();
    // The due time must follow the timer's name directly, while more text may come after it.
    EXPECT_NE(timers[0].find(kSnoozeTimer1 + " " + c.timer), std::string::npos) << timers[0];
}

// The due times make codes 1 to 5 last 1, 3, 5, 7 and 10 minutes. Code 6 is just above that range
// and 0xFFFFFFFF is the largest DWORD; both fall due at 09:01:00 itself.
INSTANTIATE_TEST_SUITE_P(Codes, AlarmSnoozeCodeTest,
                         ::testing::Values(SnoozeCodeCase{0, ""}, SnoozeCodeCase{1, "2026-01-05 09:02:00"},
                                           SnoozeCodeCase{2, "2026-01-05 09:04:00"},
                                           SnoozeCodeCase{3, "2026-01-05 09:06:00"},
                                           SnoozeCodeCase{4, "2026-01-05 09:08:00"},
                                           SnoozeCodeCase{5, "2026-01-05 09:11:00"},
                                           SnoozeCodeCase{6, "2026-01-05 09:01:00"},
                                           SnoozeCodeCase{0xFFFFFFFF, "2026-01-05 09:01:00"}),
                         [](const ::testing::TestParamInfo<SnoozeCodeCase>& info) {
                             return qvtest::CaseName(info, "code " + std::to_string(info.param.code));
                         });

TEST_F(AlarmAlertTest, SnoozeCodesOutsideOneToFiveGiveAZeroDelayAndStillStopAfterFive) {
    // No one chooses Snooze here: the timer alone brings the bubble back, and with no delay all
    // five re-shows are over within the ten minutes. Only the count ends the cycle; without it a
    // zero interval would go on re-showing.
    FireWakeUp({{u"Snooze", 9}});
    Wait(600 * 1000);
    EXPECT_EQ(Count("PersTimer/Snooze(21000001)"), 5u) << Output();
    EXPECT_EQ(Events("bubble 0x01000001").size(), 6u);
    EXPECT_EQ(Bubbles(), Strings{"0x01000001 \"Ring\" [Dismiss] Wake up 9:01 AM"});
}

TEST_F(AlarmAlertTest, ARefusedBubbleEndsTheAlertAtTheFireAndAtAnExpiry) {
    Alarm(u"1", u"Wake up", {{u"Hour", 9}, {u"Minute", 1}, {u"Snooze", 1}});
    Alarm(u"2", u"Later", {{u"Hour", 9}, {u"Minute", 3}, {u"Snooze", 1}});
    Boot();
    // Armed after Boot and for one failure, which meets alarm 1's bubble at 09:01. The refused
    // alert is not kept, so Dismiss finds no id, but its number is used up: alarm 2 gets
    // 0x01000002.
    hs.faults().Arm("SHNotificationAdd", 1);
    WaitUntil(9, 1, 10);
    EXPECT_EQ(Count("SHNotificationAdd failed"), 1u);
    EXPECT_EQ(Count("CAlarmSoundManager::Play("), 0u);
    EXPECT_EQ(Count("2. SetSystemPowerState"), 1u);
    Command(kDismiss, 0x01000001);
    EXPECT_EQ(Count("Something wrong! OnAlarmCommand called with unknown ID"), 1u);

    WaitUntil(9, 3, 10);
    ASSERT_TRUE(Choose(0x01000002, u"Snooze"));
    // This failure meets the re-show at 09:04, one minute after alarm 2 fired. The single Play
    // line is from that fire; the refused re-show adds neither sound nor timer, so the expiries
    // stay at one through 09:06.
    hs.faults().Arm("SHNotificationAdd", 1);
    WaitUntil(9, 4, 10);
    EXPECT_EQ(Count("SHNotificationAdd failed"), 2u);
    EXPECT_EQ(Count("4. SetSystemPowerState"), 1u);
    EXPECT_EQ(Count("CAlarmSoundManager::Play("), 1u);
    WaitUntil(9, 6, 10);
    EXPECT_EQ(Count("PersTimer/Snooze(21000002)"), 1u) << "no timer after the refusal";
}

TEST_F(AlarmAlertTest, AlertIdsComeFromOneCounterSharedByEveryKind) {
    Alarm(u"1", u"First", {{u"Hour", 9}, {u"Minute", 1}, {u"Snooze", 0}});
    MDay(u"1", u"Day", {{u"Year", 2026}, {u"Month", 1}, {u"Day", 5}, {u"Hour", 9}, {u"Minute", 2}, {u"Notify", 4}});
    Alarm(u"2", u"Radio", {{u"Hour", 9}, {u"Minute", 3}, {u"Snooze", 0}, {u"Sound Profile", 1}});
    Boot();
    WaitUntil(9, 3, 10);
    Strings ids;
    // Ten characters hold "0x" and eight hex digits. The top byte tells the kind, 01 alarm, 02
    // memorial day, 04 radio warning, and the rest is the shared number: alarm 2 takes 3, and its
    // warning, shown because no earphone is plugged, takes 4.
    for (const std::string& bubble : Bubbles()) ids.push_back(bubble.substr(0, 10));
    EXPECT_EQ(ids, (Strings{"0x01000001", "0x02000002", "0x01000003", "0x04000004"})) << Output();
}

}  // namespace
