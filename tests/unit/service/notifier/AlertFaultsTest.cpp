// Failures met by an alert that no qvsim script can aim at, since another
// call of the same name comes first: the IMEI country read after the
// operator code.
#include <gtest/gtest.h>

#include "faults/Faults.h"
#include "registry/ControllerRegistry.h"
#include "unit/service/notifier/AlertFixture.h"

namespace {

using qvtest::AlertFixture;
using Strings = std::vector<std::string>;

class AlertFaultsTest : public AlertFixture {};

TEST_F(AlertFaultsTest, UnreadableImeiCountryCountsAsNoneAndTheTitleIsMemorialDay) {
    handset::PhoneSettings(hs.registry()).SetOperator(2);
    handset::PhoneSettings(hs.registry()).SetImeiCountry(31);
    At(2026, 5, 5, 8, 59);
    MDay(u"1", u"Mum", {{u"Year", 1950}, {u"Month", 5}, {u"Day", 5}, {u"Hour", 9}, {u"Minute", 0}, {u"Notify", 4}});
    MDay(u"2", u"Dad", {{u"Year", 1950}, {u"Month", 5}, {u"Day", 5}, {u"Hour", 9}, {u"Minute", 1}, {u"Notify", 4}});
    Boot();
    // The operator code is read first, then the country: that one fails.
    hs.faults().Arm("RegistryGetDWORD", 1, std::nullopt, 1);
    WaitUntil(9, 0, 10);
    ASSERT_TRUE(Choose(0x02000001, u"OK"));
    WaitUntil(9, 1, 10);
    EXPECT_EQ(Bubbles(), Strings{"0x02000002 \"Memorable day\" [OK] Dad Friday, May 05, 1950 9:01 AM"}) << Output();
    EXPECT_EQ(Events("bubble 0x02000001").size(), 1u);
    EXPECT_EQ(Events("bubble 0x02000001", "\"Memorial day\" [OK] Mum").size(), 1u) << Output();
}

}  // namespace
