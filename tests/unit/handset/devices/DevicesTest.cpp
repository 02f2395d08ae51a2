// The devices on their own, on a fake host: the sound files the library knows
// and the radio driver's answers, reached as the stream-device table hands the
// driver out.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "devices/Devices.h"
#include "unit/handset/devices/FakeDevicesHost.h"

namespace {

using handset::testing::FakeDevicesHost;

// Calls the sound library's file check and the radio driver's IoControl directly, with no
// simulated process or platform call between. Every test gets its own fake host and its own
// devices, so files marked or requests recorded in one test cannot reach the other. The fake host
// does nothing but keep event lines, which lets a test also show that an action printed nothing.
class DevicesTest : public ::testing::Test {
protected:
    // Must stay declared before devices, which is constructed from it: members are built in this
    // order and destroyed in reverse.
    FakeDevicesHost host;
    handset::Devices devices{host};
};

TEST_F(DevicesTest, SoundLibraryKnowsTheFilesTheHandsetHolds) {
    handset::SoundLibrary& library = devices.soundLibrary();
    const auto validate = [&library](const char16_t* sound) { return library.ValidateSound(0, sound, 0, 0); };
    library.SetFile(u"\\My Documents\\Song.mp3", true);
    library.SetFile(u"\\My Documents\\Broken.mp3", false);
    EXPECT_EQ(S_OK, validate(u"\\Windows\\Harnova Tune .mp3"));
    EXPECT_EQ(S_OK, validate(u"\\Windows\\Alarm_128.mp3"));
    EXPECT_EQ(S_OK, validate(u"\\my documents\\SONG.mp3"));
    EXPECT_EQ(S_OK, validate(u"*vibrate*"));
    EXPECT_EQ(S_OK, validate(u"*none*"));
    EXPECT_LT(validate(u"\\My Documents\\Broken.mp3"), 0);
    EXPECT_LT(validate(u"\\My Documents\\Other.mp3"), 0);
    EXPECT_LT(validate(u""), 0);
    EXPECT_LT(validate(nullptr), 0);
    // The path differs in case from the one validated above yet names the same tone, so this mark
    // overrides the earlier S_OK.
    library.SetFile(u"\\WINDOWS\\harnova tune .mp3", false);  // even a default tone can be marked bad
    EXPECT_LT(validate(u"\\Windows\\Harnova Tune .mp3"), 0);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(DevicesTest, RadioDriverAnswersWhatItCannotDoWithAZeroCount) {
    handset::FmRadioDriver& driver = devices.fmRadio();
    const std::shared_ptr<handset::StreamDevice> radio = devices.FindStreamDevice(u"fmr1:");
    ASSERT_EQ(radio.get(), &driver);
    struct Step {
        DWORD code;
        DWORD value;
        DWORD count;  // 0xFFFFFFFF: left untouched
    };
    // The order matters, since each step runs on the state the one before it left: 8750 is refused
    // while the radio is off, 9510 is taken after the switch-on.
    const Step steps[] = {
        {handset::kFmRadioTune, 8750, 0},          // off: cannot tune
        {handset::kFmRadioSwitchOff, 1, 0},        // off already
        {handset::kFmRadioSwitchOn, 1, 0xFFFFFFFF},
        {handset::kFmRadioSetUp11, 1, 0xFFFFFFFF},
        {handset::kFmRadioTune, 9510, 0xFFFFFFFF},
        {handset::kFmRadioLevel, 30, 0xFFFFFFFF},
        {0x00220040, 1, 0},                        // no such function
        {handset::kFmRadioSwitchOff, 1, 0xFFFFFFFF},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.code);
        DWORD count = 0xFFFFFFFF;
        // The value travels in the input pointer itself, with length 0. The call returns TRUE even
        // for a refused request, so only the count tells the two apart.
        EXPECT_EQ(TRUE, radio->IoControl(step.code, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(step.value)), 0,
                                         nullptr, 0, &count));
        EXPECT_EQ(step.count, count);
        if (step.code == handset::kFmRadioLevel) {
            EXPECT_TRUE(driver.IsOn());
            EXPECT_EQ(1u, driver.Region());
            EXPECT_EQ(9510u, driver.Frequency());
            EXPECT_EQ(30u, driver.Level());
        }
    }
    EXPECT_FALSE(driver.IsOn());
    // The refused steps print nothing, and the one "on" line carries the frequency tuned two steps
    // after the switch-on.
    EXPECT_EQ(host.events, (std::vector<std::string>{"radio on 9510", "radio off"}));
    EXPECT_EQ(std::size(steps), driver.Requests().size());
}

}  // namespace
