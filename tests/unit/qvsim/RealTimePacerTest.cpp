// How the pacer turns wall time into handset time: whole milliseconds at the
// rate, the rest carried on, late looks bounded, pauses and restarts owing
// nothing. The wall clock is a hand-moved one.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "RealTimePacer.h"

namespace qvsim {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

class RealTimePacerTest : public ::testing::Test {
protected:
    RealTimePacer::WallClock Clock() {
        return [this] { return std::chrono::steady_clock::time_point(m_wall); };
    }
    void Pass(std::chrono::steady_clock::duration wall) { m_wall += wall; }

    std::chrono::steady_clock::duration m_wall = std::chrono::hours(5);
};

TEST_F(RealTimePacerTest, OwesWholeMillisecondsAtTheRateAndCarriesTheRest) {
    const struct {
        unsigned rate;
        std::vector<microseconds> looks;   // the wall time before each look
        std::vector<uint64_t> owed;        // what each look owes
    } cases[] = {
        {1, {microseconds(400), microseconds(400), microseconds(400)}, {0, 0, 1}},
        {1, {microseconds(2999), microseconds(1), microseconds(0)}, {2, 1, 0}},
        {60, {milliseconds(10), microseconds(10), microseconds(10)}, {600, 0, 1}},
        {3600, {milliseconds(1000)}, {3600000}},
    };
    for (const auto& c : cases) {
        RealTimePacer pacer(c.rate, {}, Clock());
        std::vector<uint64_t> owed;
        for (microseconds wall : c.looks) {
            Pass(wall);
            owed.push_back(pacer.Take());
        }
        EXPECT_EQ(c.owed, owed) << "rate " << c.rate;
    }
}

TEST_F(RealTimePacerTest, ALateLookCountsNoMoreThanTheLongestLook) {
    RealTimePacer bounded(60, milliseconds(250), Clock());
    RealTimePacer unbounded(1, {}, Clock());
    Pass(std::chrono::seconds(2));
    EXPECT_EQ(250u * 60, bounded.Take());
    EXPECT_EQ(2000u, unbounded.Take());
    Pass(milliseconds(100));
    EXPECT_EQ(100u * 60, bounded.Take());
}

TEST_F(RealTimePacerTest, PausedAndRestartedTimeIsOwedNothing) {
    RealTimePacer pacer(0, {}, Clock());
    Pass(std::chrono::seconds(3));
    EXPECT_EQ(0u, pacer.Take());
    pacer.SetRate(2);
    Pass(milliseconds(5));
    EXPECT_EQ(10u, pacer.Take());

    // The wall time a command took is not handed on.
    Pass(std::chrono::seconds(7));
    pacer.RestartNow();
    Pass(milliseconds(1));
    EXPECT_EQ(2u, pacer.Take());
}

TEST_F(RealTimePacerTest, ANewRateDropsWhatWasOwedBelowAMillisecond) {
    RealTimePacer pacer(1, {}, Clock());
    Pass(microseconds(900));
    EXPECT_EQ(0u, pacer.Take());
    pacer.SetRate(1);
    Pass(microseconds(900));
    EXPECT_EQ(0u, pacer.Take());
    Pass(microseconds(100));
    EXPECT_EQ(1u, pacer.Take());
}

}  // namespace
}  // namespace qvsim
