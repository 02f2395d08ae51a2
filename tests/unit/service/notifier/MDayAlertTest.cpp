// A memorial day's alert: its bubble with the stored date, its title by
// operator and IMEI country, its tone by profile, and its OK.
#include <gtest/gtest.h>

#include "faults/Faults.h"
#include "registry/ControllerRegistry.h"
#include "support/TestNames.h"
#include "unit/service/notifier/AlertFixture.h"

namespace {

using qvtest::AlertFixture;
using Strings = std::vector<std::string>;

// Checks a memorial day's alert from its ring to its OK. The tests store the settings, boot a
// minute before the hour, let the clock pass the ring, and compare the bubble, the trace lines and
// the sound events. OK is given either through the bubble with Choose, or with Command and this
// id, which also reaches an alert whose bubble is gone.
constexpr WORD kMDayOk = 32775;

class MDayAlertTest : public AlertFixture {
protected:
    // "Mum" stored as 5 May 1950 09:00, noticed on the day, fired on 5 May 2026.
    void FireMum(DWORD profile) {
        // The stored year does not have to match: 5 May 1950 rings on 5 May 2026. The bubble shows
        // the stored date with its own weekday, Friday, while the day it rings is a Tuesday.
        At(2026, 5, 5, 8, 59);
        MDay(u"1", u"Mum", {{u"Year", 1950}, {u"Month", 5}, {u"Day", 5}, {u"Hour", 9}, {u"Minute", 0},
                            {u"Notify", 4}, {u"Sound Profile", profile}});
        Boot();
        WaitUntil(9, 0, 10);
    }
};

// The operator and the IMEI country together choose the title; the profile alone chooses what is
// played.
struct MDayCase {
    DWORD operatorCode;
    DWORD imeiCountry;
    DWORD profile;
    const char* title;
    const char* play;
};

class MDayTitleAndSoundTest : public MDayAlertTest, public ::testing::WithParamInterface<MDayCase> {};

TEST_P(MDayTitleAndSoundTest, BubbleShowsTheStoredDateAndPlaysByProfile) {
    const MDayCase& c = GetParam();
    // Both phone settings are written before FireMum, which boots the service and rings.
    handset::PhoneSettings(hs.registry()).SetOperator(c.operatorCode);
    handset::PhoneSettings(hs.registry()).SetImeiCountry(c.imeiCountry);
    FireMum(c.profile);
    EXPECT_EQ(Bubbles(), Strings{std::string("0x02000001 \"") + c.title + "\" [OK] Mum Friday, May 05, 1950 9:00 AM"})
        << Output();
    EXPECT_EQ(Count(std::string("CAlarmSoundManager::Play(") + c.play + ")"), 1u);
    EXPECT_EQ(Count("5. SetSystemPowerState(NULL, POWER_STATE_ON, POWER_FORCE); return 0"), 1u);
    EXPECT_EQ(Events("wake").size(), 1u);
    EXPECT_EQ(Count("dwSp"), 0u);
}

// Operator 2 gives "Memorable day" with country 31 or 32 but not with 33, and country 31 does not
// give it to operator 18. Profile 1 vibrates, 0 and 2 play the tune, and 3 is passed on as -1 with
// no sound name.
INSTANTIATE_TEST_SUITE_P(
    TitlesAndProfiles, MDayTitleAndSoundTest,
    ::testing::Values(MDayCase{0, 0, 1, "Memorial day", "1, *vibrate*"},
                      MDayCase{2, 31, 1, "Memorable day", "1, *vibrate*"},
                      MDayCase{2, 32, 0, "Memorable day", "0, \\Windows\\Harnova Tune .mp3"},
                      MDayCase{2, 33, 2, "Memorial day", "2, \\Windows\\Harnova Tune .mp3"},
                      MDayCase{18, 31, 3, "Memorial day", "-1, "}),
    [](const ::testing::TestParamInfo<MDayCase>& info) {
        return qvtest::CaseName(info, "operator " + std::to_string(info.param.operatorCode) + " imei " +
                                          std::to_string(info.param.imeiCountry) + " profile " +
                                          std::to_string(info.param.profile));
    });

TEST_F(MDayAlertTest, AMemorialDayWhileAnAlarmSoundsIsSilentAndItsOkStopsTheAlarm) {
    At(2026, 5, 5, 8, 59);
    Alarm(u"1", u"Wake up", {{u"Hour", 9}, {u"Minute", 0}, {u"Snooze", 3}});
    MDay(u"1", u"Mum", {{u"Year", 1950}, {u"Month", 5}, {u"Day", 5}, {u"Hour", 9}, {u"Minute", 0}, {u"Notify", 4}});
    Boot();
    WaitUntil(9, 0, 10);
    ASSERT_EQ(Bubbles().size(), 2u) << Output();
    EXPECT_EQ(Count("Colud not play alarm sound"), 1u);
    ASSERT_TRUE(Choose(0x02000002, u"OK"));
    // The alarm's sound stops although the OK belonged to the memorial day, which had none of its
    // own.
    EXPECT_EQ(EventTimes("sound stop"), Strings{"09:00:10"});
    EXPECT_EQ(Count("CActionHook::Stop()"), 0u) << "the hook watches the alarm";
    EXPECT_EQ(Bubbles(), Strings{"0x01000001 \"Ring\" [Dismiss Snooze] Wake up 9:00 AM"});
    // The alarm's alert lives on; the memorial day's is gone.
    ASSERT_TRUE(Choose(0x01000001, u"Snooze"));
    EXPECT_EQ(Count("m_dwSnooze : 3, nSnoozeCount : 0"), 1u);
    // The OK has already ended this alert, so a second one finds no record and is only logged.
    Command(kMDayOk, 0x02000002);
    EXPECT_EQ(Count("Memorial Day : Something wrong! OnMDayCommand called with unknown ID"), 1u);
}

TEST_F(MDayAlertTest, OkStopsItsSoundAndHookAndARefusedBubbleSoundsNothing) {
    FireMum(0);
    ASSERT_TRUE(Choose(0x02000001, u"OK"));
    // Here the hook watches the memorial day itself, so OK stops it, unlike in the test above
    // where it watched the alarm.
    EXPECT_EQ(Count("CActionHook::Stop()"), 1u);
    EXPECT_EQ(EventTimes("sound stop"), Strings{"09:00:10"});
    Command(kMDayOk, 0x02000001);
    EXPECT_EQ(Count("Memorial Day : Something wrong! OnMDayCommand called with unknown ID"), 1u);

    MDay(u"2", u"Dad", {{u"Year", 1952}, {u"Month", 5}, {u"Day", 5}, {u"Hour", 9}, {u"Minute", 2}, {u"Notify", 4}});
    // Armed after Mum's bubble is up, so the one refusal falls on Dad's.
    hs.faults().Arm("SHNotificationAdd", 1);
    WaitUntil(9, 2, 10);
    EXPECT_EQ(Count("OnFireMDay: Dad 2"), 1u) << Output();
    EXPECT_EQ(Count("SHNotificationAdd failed"), 1u);
    // The one play is Mum's; a bubble that was refused must not start a sound.
    EXPECT_EQ(Count("CAlarmSoundManager::Play("), 1u);
    Command(kMDayOk, 0x02000002);
    // The refused alert left no record under the next id, so its OK adds a second "unknown ID"
    // line.
    EXPECT_EQ(Count("Memorial Day : Something wrong! OnMDayCommand called with unknown ID"), 2u);
}

}  // namespace
