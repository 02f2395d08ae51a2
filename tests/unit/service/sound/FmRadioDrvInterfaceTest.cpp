// The FM radio driver interface: the requests it sends, the returned-byte
// rule, closing and reopening the driver, and the earphone, region and
// "RadioOn" readers.
#include <gtest/gtest.h>

#include "apps/PhoneSettings.h"
#include "devices/Devices.h"
#include "faults/Faults.h"
#include "registry/ControllerRegistry.h"
#include "sound/FmRadioDrvInterface.h"
#include "unit/service/sound/ServiceThreadFixture.h"

namespace {

using handset::FmRadioDriver;
using Requests = std::vector<FmRadioDriver::Request>;

// A driver that answers one chosen request in a chosen way and every other
// one by leaving the returned-byte count untouched.
class ScriptedDriver : public handset::StreamDevice {
public:
    // ZeroCount and FourBytes both report success and differ only in the count they store.
    // Untouched also succeeds, but leaves whatever count the caller passed in.
    enum class Answer { Untouched, Failed, ZeroCount, FourBytes };

    // Records the request before picking the answer, so a request that is made to fail still
    // appears in the list.
    BOOL IoControl(DWORD code, LPVOID inBuffer, DWORD, LPVOID, DWORD, DWORD* bytesReturned) override {
        // The request's argument travels in the input pointer itself, so the pointer is converted
        // to a number and never dereferenced.
        requests.push_back({code, static_cast<DWORD>(reinterpret_cast<UINT_PTR>(inBuffer))});
        // The current request is already in the list, so size() is its 1-based number: with
        // answerAt 1 the first request gets the special answer. An answerAt of 0 can never match.
        const Answer answer = requests.size() == answerAt ? special : Answer::Untouched;
        switch (answer) {
        case Answer::Failed: return FALSE;
        case Answer::ZeroCount: *bytesReturned = 0; break;
        case Answer::FourBytes: *bytesReturned = 4; break;
        case Answer::Untouched: break;
        }
        return TRUE;
    }

    Requests requests;
    size_t answerAt = 0;  // 1-based; 0: none
    Answer special = Answer::Untouched;
};

class FmRadioDrvInterfaceTest : public qvtest::ServiceThreadFixture {
protected:
    FmRadioDrvInterfaceTest() { settings.SetFmRegion(2); }  // so the "FMRadio" key exists

    static CFmRadioDrvInterface* Radio() { return CFmRadioDrvInterface::GetInstance(); }
    // Runs f on the service thread and hands its result back to the test. The result is read as
    // soon as the handset is idle, so f has to finish without waiting; otherwise the
    // value-initialised result is returned.
    template <class F>
    auto OnService(F f) {
        decltype(f()) result{};
        OnServiceThread([&] { result = f(); });
        return result;
    }
    BOOL On(DWORD region, DWORD frequency) {
        return OnService([&] { return Radio()->AlarmRadioOn(region, frequency); });
    }
    // Passes the region the radio itself reports, which is why a switch-off after On(5, ...) is
    // expected to carry 5 and not the 2 stored by the constructor.
    BOOL Off() {
        return OnService([] { return Radio()->AlarmRadioOff(Radio()->GetRegion()); });
    }
    FmRadioDriver& driver() { return hs.devices().fmRadio(); }
    unsigned Opens() { return hs.devices().OpenCount(u"FMR1:"); }
    // Tests call this before their first request, because the interface keeps an opened driver for
    // the requests that follow.
    std::shared_ptr<ScriptedDriver> UseScriptedDriver() {
        auto scripted = std::make_shared<ScriptedDriver>();
        hs.devices().AddStreamDevice(u"FMR1:", scripted);
        return scripted;
    }

    handset::PhoneSettings settings{hs.registry()};
};

// What On(5, 10170) has to send. The order matters beyond the comparison: the failure test takes
// prefixes of this list and relies on the power request being first and the frequency fifth.
const Requests kRadioOnRequests = {{IOCTL_FMR_POWER_ON, 5},  {IOCTL_FMR_SETUP_11, 1},
                                   {IOCTL_FMR_SETUP_12, 1},  {IOCTL_FMR_SETUP_10, 1},
                                   {IOCTL_FMR_SET_FREQUENCY, 10170}, {IOCTL_FMR_SET_LEVEL, 30}};

TEST_F(FmRadioDrvInterfaceTest, RadioOnSendsItsRequestsInOrderAndOffClosesTheDriver) {
    EXPECT_TRUE(On(5, 10170));
    EXPECT_EQ(driver().Requests(), kRadioOnRequests);
    EXPECT_EQ(10170u, GetDword(HKEY_LOCAL_MACHINE, handset::kFmRadioKey, u"Frequency"));
    // All six requests went through a single opening.
    EXPECT_EQ(1u, Opens());

    driver().ClearRequests();
    EXPECT_TRUE(Off());
    EXPECT_EQ(driver().Requests(), (Requests{{IOCTL_FMR_POWER_OFF, 5}}));
    EXPECT_FALSE(driver().IsOn());
    // The radio is off: a second Off sends nothing; the next request opens the driver again.
    EXPECT_FALSE(Off());
    // Still the one request left by the first Off.
    EXPECT_EQ(1u, driver().Requests().size());
    EXPECT_TRUE(On(5, 10170));
    // A second opening proves that Off had closed the driver, since an open one would have been
    // reused.
    EXPECT_EQ(2u, Opens());
}

TEST_F(FmRadioDrvInterfaceTest, ReturnedByteCountDecidesASuccessfulRequest) {
    struct Case {
        ScriptedDriver::Answer answer;
        BOOL ok;
        unsigned opensForNextRequest;  // a failed DeviceIoControl closes the driver
    };
    const Case cases[] = {
        {ScriptedDriver::Answer::Untouched, TRUE, 0},
        {ScriptedDriver::Answer::FourBytes, TRUE, 0},
        {ScriptedDriver::Answer::ZeroCount, FALSE, 0},
        {ScriptedDriver::Answer::Failed, FALSE, 1},
    };
    auto scripted = UseScriptedDriver();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Aims the special answer at the next request only. In the third case four requests are
        // already recorded, so answerAt becomes 5 and request 6 is answered Untouched again.
        scripted->answerAt = scripted->requests.size() + 1;
        scripted->special = c.answer;
        EXPECT_EQ(c.ok, OnService([] { return Radio()->DrvIoControl(IOCTL_FMR_SET_LEVEL, 7); }));
        // Read after the scripted request, so that the very first opening isn't counted. Only an
        // opening made by the plain request below can raise the number, as happens after Failed.
        const unsigned before = Opens();
        OnService([] { return Radio()->DrvIoControl(IOCTL_FMR_SET_LEVEL, 7); });
        EXPECT_EQ(before + c.opensForNextRequest, Opens());
    }
    // Four cases with two requests each give 8, so a failed request is not repeated by the
    // interface.
    EXPECT_EQ(Requests(8, {IOCTL_FMR_SET_LEVEL, 7}), scripted->requests);
}

TEST_F(FmRadioDrvInterfaceTest, RadioOnStopsAtTheFirstFailureAndOffStillSwitchesOff) {
    auto scripted = UseScriptedDriver();
    for (auto answer : {ScriptedDriver::Answer::Failed, ScriptedDriver::Answer::ZeroCount}) {
        for (size_t failAt = 1; failAt <= kRadioOnRequests.size(); ++failAt) {
            SCOPED_TRACE(testing::Message() << "answer " << static_cast<int>(answer) << " at " << failAt);
            // Removes the value a previous round may have recorded, so that its presence below
            // speaks for this round alone.
            hs.registry().DeleteValue(HKEY_LOCAL_MACHINE, handset::kFmRadioKey, u"Frequency");
            scripted->requests.clear();
            scripted->answerAt = failAt;
            scripted->special = answer;

            EXPECT_FALSE(On(5, 10170));
            // The failing request is itself recorded and nothing follows it: with failAt 3 the
            // first three entries are expected.
            EXPECT_EQ(Requests(kRadioOnRequests.begin(), kRadioOnRequests.begin() + static_cast<long>(failAt)),
                      scripted->requests);
            // The frequency is recorded only once its own request, the fifth, has succeeded. A
            // failure at 5 leaves no value, while a failure at 6, the level, leaves it in place.
            EXPECT_EQ(failAt > 5, GetDword(HKEY_LOCAL_MACHINE, handset::kFmRadioKey, u"Frequency").has_value());

            // Once the switch-on went through, the radio counts as on: Off sends its request.
            scripted->requests.clear();
            // Clearing the list restarts the numbering, so Off's request is number 1 and is
            // answered Untouched whenever failAt is above 1. Off also returns the radio to the off
            // state for the next round.
            EXPECT_EQ(failAt > 1, Off());
            const Requests offRequests = failAt > 1 ? Requests{{IOCTL_FMR_POWER_OFF, 5}} : Requests{};
            EXPECT_EQ(offRequests, scripted->requests);
        }
    }
}

TEST_F(FmRadioDrvInterfaceTest, DriverThatCannotBeOpenedFailsEveryRequestUntilItOpens) {
    // The two armed failures are used up by On and by the direct DrvIoControl. Off makes no
    // attempt to open the driver, so the last On finds it available.
    hs.faults().Arm("CreateFileW", 2);
    EXPECT_FALSE(On(2, 8750));
    EXPECT_FALSE(Off());  // never switched on
    EXPECT_FALSE(OnService([] { return Radio()->DrvIoControl(IOCTL_FMR_POWER_ON, 2); }));
    EXPECT_TRUE(driver().Requests().empty());
    EXPECT_TRUE(On(2, 8750));
    // Only the successful opening is counted, not the two failed ones.
    EXPECT_EQ(1u, Opens());
}

TEST_F(FmRadioDrvInterfaceTest, TuningAndLevelNeedTheRadioOn) {
    // TRUE asks for the frequency to be recorded, yet nothing may be stored while the radio is
    // off.
    EXPECT_FALSE(OnService([] { return Radio()->SetFrequency(8750, TRUE); }));
    EXPECT_FALSE(OnService([] { return Radio()->SetLevel(6); }));
    EXPECT_TRUE(driver().Requests().empty());
    EXPECT_FALSE(GetDword(HKEY_LOCAL_MACHINE, handset::kFmRadioKey, u"Frequency"));

    ASSERT_TRUE(On(2, 8750));
    driver().ClearRequests();
    EXPECT_TRUE(OnService([] { return Radio()->SetFrequency(9000, FALSE); }));
    EXPECT_EQ(8750u, GetDword(HKEY_LOCAL_MACHINE, handset::kFmRadioKey, u"Frequency"));  // not recorded
    EXPECT_TRUE(OnService([] { return Radio()->SetLevel(2); }));
    // The level is converted on its way to the driver: 2 is sent as 10.
    EXPECT_EQ(driver().Requests(), (Requests{{IOCTL_FMR_SET_FREQUENCY, 9000}, {IOCTL_FMR_SET_LEVEL, 10}}));
}

TEST_F(FmRadioDrvInterfaceTest, ReadersOfTheDeviceState) {
    const auto earjack = [this] { return OnService([] { return Radio()->IsEarjackConnected(); }); };
    const auto radioOn = [this] { return OnService([] { return Radio()->GetFmRadioAppRadioOn(); }); };
    const auto region = [this] { return OnService([] { return GetFmRegion(); }); };
    // Writes any type and length, to build the malformed values that SetDword cannot produce.
    const auto setRaw = [this](const std::u16string& key, const std::u16string& name, DWORD type,
                               std::vector<BYTE> data) {
        hs.registry().SetValue(HKEY_LOCAL_MACHINE, key, name, type, data);
    };

    EXPECT_FALSE(earjack());  // no key
    settings.SetEarphone(true);
    EXPECT_TRUE(earjack());
    // A status other than 1 counts as connected too.
    SetDword(HKEY_LOCAL_MACHINE, handset::kEarjackKey, u"EarjackStatus", 7);
    EXPECT_TRUE(earjack());
    settings.SetEarphone(false);
    EXPECT_FALSE(earjack());
    setRaw(handset::kEarjackKey, u"EarjackStatus", REG_DWORD, {1, 0});  // a DWORD of 2 bytes
    EXPECT_FALSE(earjack());
    // Here the length is right and the type is wrong, and the value is still not accepted.
    setRaw(handset::kEarjackKey, u"EarjackStatus", REG_BINARY, {1, 0, 0, 0});
    EXPECT_FALSE(earjack());

    EXPECT_EQ(0u, radioOn());
    SetDword(HKEY_LOCAL_MACHINE, handset::kFmRadioKey, u"RadioOn", 5);
    // The number is passed on as stored, not reduced to 0 or 1; a missing value or one of another
    // type reads as 0.
    EXPECT_EQ(5u, radioOn());
    setRaw(handset::kFmRadioKey, u"RadioOn", REG_BINARY, {1, 0, 0, 0});
    EXPECT_EQ(0u, radioOn());

    EXPECT_EQ(2u, region());
    settings.SetFmRegion(std::nullopt);
    EXPECT_EQ(FM_REGION_NONE, region());
}

}  // namespace
