// A list read that fails at the first evaluation after start-up, which leaves
// no timer: the scheduler reads the list again a minute later, until a read
// succeeds, so the daily alarm and the memorial day still come.
#include <gtest/gtest.h>

#include "faults/Faults.h"
#include "unit/service/notifier/AlertFixture.h"

namespace {

using qvtest::AlertFixture;

struct FailedReadCase {
    const char* call;
    unsigned failures;
    const char* retryLine;  // how many reads again the failures cost
    size_t retries;
    friend void PrintTo(const FailedReadCase& c, std::ostream* os) { *os << c.call << " x" << c.failures; }
};

class ListReadRetryTest : public AlertFixture, public ::testing::WithParamInterface<FailedReadCase> {};

TEST_P(ListReadRetryTest, TheListIsReadAgainUntilARingComesEachDay) {
    const FailedReadCase& c = GetParam();
    At(2026, 1, 5, 6, 0);
    Alarm(u"1", u"Daily", {{u"Hour", 7}, {u"Minute", 0}, {u"Repeat", 1}, {u"RepeatMask", 127}, {u"Snooze", 0}});
    hs.faults().Arm(c.call, c.failures);
    Boot();
    ASSERT_EQ(Count("Alarm list not read"), 1u) << Output();
    WaitUntil(7, 1);
    EXPECT_EQ(Count(c.retryLine), c.retries) << Output();
    Wait(3ULL * 24 * 60 * 60 * 1000);  // to 07:01 on the 8th
    EXPECT_EQ(Count("OnFireAlarm: Daily 1"), 4u) << Output();
    EXPECT_EQ(CountPending("time 2026-01-09 07:00:00 \"\\Windows\\Quorvale.exe\" \"AppArgTimer:268435456\""), 1u);
    EXPECT_EQ(Count(c.retryLine), c.retries);  // once read, no more retries
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ListReadRetryTest,
    ::testing::Values(FailedReadCase{"RegEnumKeyExW", 1, "Reading the alarm list again", 1},
                      // the second failure is the memorial-day list's read at start-up
                      FailedReadCase{"RegEnumKeyExW", 3, "Reading the alarm list again", 2},
                      // the root's open, then alarm 1's subkey refused
                      FailedReadCase{"RegOpenKeyExW", 2, "Reading the alarm list again", 1}));

TEST_F(ListReadRetryTest, TheMemorialDayListIsReadAgainToo) {
    At(2026, 1, 5, 6, 0);
    MDay(u"1", u"Anniversary", {{u"Year", 2026}, {u"Month", 1}, {u"Day", 7}, {u"Hour", 8}, {u"Minute", 0}, {u"Notify", 4}});
    hs.faults().Arm("RegEnumKeyExW", 1, std::nullopt, 1);  // the alarm list reads; the memorial days do not
    Boot();
    ASSERT_EQ(Count("Memorial-day list not read"), 1u) << Output();
    Wait(3ULL * 24 * 60 * 60 * 1000);
    EXPECT_EQ(Count("Reading the memorial-day list again"), 1u) << Output();
    EXPECT_EQ(Count("OnFireMDay: Anniversary"), 1u) << Output();
}

}  // namespace
