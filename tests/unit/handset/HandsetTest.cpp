// One handset at a time, driven from the thread that made it: the platform
// calls reach the one live handset, and its simulated threads are fibers of
// that thread, so anything else stops the program rather than run unordered.
#include "Handset.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(HandsetDeathTest, ASecondLiveHandsetStopsTheProgram) {
    EXPECT_DEATH(
        {
            handset::Handset first;
            handset::Handset second;
        },
        "a second handset while one lives");
    // One after the other is fine.
    { handset::Handset first; }
    handset::Handset second;
    second.RunUntilIdle();
}

TEST(HandsetDeathTest, ARunFromAnotherThreadStopsTheProgram) {
    EXPECT_DEATH(
        {
            handset::Handset hs;
            std::thread other([&] { hs.RunFor(10); });
            other.join();
        },
        "RunFor from a thread other than the one that made the handset");
}

}  // namespace
