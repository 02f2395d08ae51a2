// The other applications as the controller plays them, on a fake host: the
// state value each writes for each state, its window opened once and closed,
// what the window records and prints, and the windows going with the
// handset's own process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/OtherApps.h"
#include "apps/PhoneSettings.h"
#include "unit/handset/apps/FakeAppsHost.h"

namespace {

using handset::FmRadioAppState;
using handset::MediaPlayerState;
using handset::OtherApps;
using handset::testing::FakeAppsHost;

class OtherAppsTest : public ::testing::Test {
protected:
    DWORD RadioOn() const { return host.Value(HKEY_LOCAL_MACHINE, handset::kFmRadioKey, u"RadioOn"); }
    DWORD PlayStatus() const { return host.Value(HKEY_LOCAL_MACHINE, handset::kMediaPlayerKey, u"PlayStatus"); }

    FakeAppsHost host;
    OtherApps apps{host};
};

TEST_F(OtherAppsTest, EachStateWritesItsValueAndOpensOrClosesTheWindowOnce) {
    struct Step {
        FmRadioAppState radio;
        MediaPlayerState player;
        bool camera;
        DWORD radioOn;
        DWORD playStatus;
        bool open;         // the radio's and the player's windows
        size_t windowsMade;  // in all, so far
    };
    const Step steps[] = {
        {FmRadioAppState::Playing, MediaPlayerState::Playing, true, 1, 3, true, 3},
        {FmRadioAppState::Stopped, MediaPlayerState::Paused, true, 0, 2, true, 3},  // open already
        {FmRadioAppState::Closed, MediaPlayerState::Closed, false, 0, 0, false, 3},
        {FmRadioAppState::Closed, MediaPlayerState::Closed, false, 0, 0, false, 3},  // closed already
        {FmRadioAppState::Stopped, MediaPlayerState::Paused, true, 0, 2, true, 6},  // open again
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.windowsMade);
        apps.SetFmRadio(step.radio);
        apps.SetMediaPlayer(step.player);
        apps.SetCamera(step.camera);
        EXPECT_EQ(RadioOn(), step.radioOn);
        EXPECT_EQ(PlayStatus(), step.playStatus);
        EXPECT_EQ(apps.fmRadio().IsOpen(), step.open);
        EXPECT_EQ(apps.mediaPlayer().IsOpen(), step.open);
        EXPECT_EQ(apps.camera().IsOpen(), step.camera);
        EXPECT_EQ(host.WindowsMade(), step.windowsMade);
    }
    EXPECT_EQ(host.settles, 3 * static_cast<int>(std::size(steps)));
    EXPECT_TRUE(host.events.empty());  // opening and closing print nothing
}

TEST_F(OtherAppsTest, AWindowRecordsWhatItGetsAndPrintsItInFourOrMoreHexDigits) {
    apps.SetFmRadio(FmRadioAppState::Playing);
    HWND radio = apps.fmRadio().hwnd();
    ASSERT_NE(radio, nullptr);
    for (UINT message : {0x8067u, 0x12u, 0x12345u}) host.PostToWindow(radio, message, 0, 0);
    host.Settle();
    EXPECT_EQ(apps.fmRadio().Received(), (std::vector<UINT>{0x8067, 0x12, 0x12345}));
    EXPECT_EQ(host.events, (std::vector<std::string>{"post \"FM Radio\" 0x8067", "post \"FM Radio\" 0x0012",
                                                     "post \"FM Radio\" 0x12345"}));
    EXPECT_TRUE(apps.camera().Received().empty());
}

TEST_F(OtherAppsTest, TheWindowsGoWithTheHandsetsOwnProcessAndOpenAgainAfter) {
    apps.SetFmRadio(FmRadioAppState::Playing);
    apps.SetCamera(true);
    apps.OnOwnProcessEnd();
    EXPECT_FALSE(apps.fmRadio().IsOpen());
    EXPECT_FALSE(apps.camera().IsOpen());
    // Played from a simulated thread, nothing settles: the window is under way,
    // and asking again starts no second one.
    host.inController = false;
    apps.SetFmRadio(FmRadioAppState::Playing);
    apps.SetFmRadio(FmRadioAppState::Stopped);
    EXPECT_EQ(host.waiting.size(), 1u);
    EXPECT_FALSE(apps.fmRadio().IsOpen());
    host.Settle();
    EXPECT_TRUE(apps.fmRadio().IsOpen());
    EXPECT_EQ(host.WindowsMade(), 3u);
}

}  // namespace
