// Seeded thread schedules: without one a thread keeps the run until it
// waits; with one the run may change hands at any platform call a program
// makes (also from inside its window procedure), never at a call the handset
// makes inside another, so an unguarded read-modify-write between two
// threads loses an update under some seeds and a critical section keeps it
// under all of them; one seed always gives one order.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "Handset.h"
#include "kernel/Scheduler.h"

namespace {

constexpr int kRounds = 40;

// What the racing threads share; one race at a time.
struct Race {
    CRITICAL_SECTION cs;
    bool locked = false;
    bool firstInWindowProc = false;  // thread 1 bumps inside its window procedure
    int count = 0;
    std::vector<int> order;  // which thread made each bump
};
Race g_race;

// One bump; a platform call between the read and the write is where the
// run may go to the other thread.
void Bump(int thread) {
    if (g_race.locked) EnterCriticalSection(&g_race.cs);
    const int seen = g_race.count;
    GetTickCount();
    g_race.count = seen + 1;
    g_race.order.push_back(thread);
    if (g_race.locked) LeaveCriticalSection(&g_race.cs);
}

LRESULT WINAPI BumpWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP) return DefWindowProcW(hwnd, message, wParam, lParam);
    for (int i = 0; i < kRounds; ++i) Bump(1);
    return 0;
}

DWORD WINAPI FirstBumper(LPVOID) {
    if (!g_race.firstInWindowProc) {
        for (int i = 0; i < kRounds; ++i) Bump(1);
        return 0;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = &BumpWindowProc;
    wc.lpszClassName = u"Bumper";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, u"Bumper", u"Bumper", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    SendMessageW(hwnd, WM_APP, 0, 0);
    DestroyWindow(hwnd);
    return 0;
}

// The second thread's bump has no platform call inside it, only between
// bumps: an update is lost only when the first is cut between its read and
// its write.
DWORD WINAPI SecondBumper(LPVOID) {
    for (int i = 0; i < kRounds; ++i) {
        if (g_race.locked) EnterCriticalSection(&g_race.cs);
        ++g_race.count;
        g_race.order.push_back(2);
        if (g_race.locked) LeaveCriticalSection(&g_race.cs);
        GetTickCount();
    }
    return 0;
}

int WINAPI RaceMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    InitializeCriticalSection(&g_race.cs);
    HANDLE threads[2] = {CreateThread(nullptr, 0, &FirstBumper, nullptr, 0, nullptr),
                         CreateThread(nullptr, 0, &SecondBumper, nullptr, 0, nullptr)};
    WaitForMultipleObjects(2, threads, TRUE, INFINITE);
    return 0;
}

const PROGRAM_IMAGE kRaceImage = {&RaceMain, nullptr};

struct RaceSetup {
    bool locked = false;
    bool firstInWindowProc = false;
};

Race RunRace(std::optional<uint64_t> schedule, RaceSetup setup) {
    g_race = Race{};
    g_race.locked = setup.locked;
    g_race.firstInWindowProc = setup.firstInWindowProc;
    handset::Handset hs;
    hs.SetLineSink([](const std::string&) {});
    if (schedule) hs.scheduler().SetSchedule(*schedule);
    hs.RegisterProgram(u"\\Windows\\race.exe", &kRaceImage);
    hs.StartProgram(u"\\Windows\\race.exe", u"");
    hs.RunUntilIdle();
    return g_race;
}

constexpr uint64_t kSeeds = 24;

// The race detector rightly reports the threads' unguarded bumps (tests/race
// shows it does), so under it these tests, which race on purpose, do not run.
#if defined(QV_TSAN)
#define SKIP_DELIBERATE_RACE() GTEST_SKIP() << "the threads race on purpose"
#else
#define SKIP_DELIBERATE_RACE() (void)0
#endif

TEST(ThreadScheduleTest, WithoutAScheduleEachThreadRunsUntilItWaits) {
    SKIP_DELIBERATE_RACE();
    const Race race = RunRace(std::nullopt, {});
    EXPECT_EQ(race.count, 2 * kRounds);
    std::vector<int> expected(kRounds, 1);
    expected.insert(expected.end(), kRounds, 2);
    EXPECT_EQ(race.order, expected);
}

TEST(ThreadScheduleTest, SomeSeedLosesAnUnguardedUpdateAndNoSeedAGuardedOne) {
    SKIP_DELIBERATE_RACE();
    for (const bool inWindowProc : {false, true}) {
        SCOPED_TRACE(inWindowProc ? "bumps inside a window procedure" : "bumps in the thread's own code");
        bool lost = false;
        for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
            lost = lost || RunRace(seed, {false, inWindowProc}).count < 2 * kRounds;
            EXPECT_EQ(RunRace(seed, {true, inWindowProc}).count, 2 * kRounds) << "seed " << seed;
        }
        EXPECT_TRUE(lost) << "no seed cut a bump between its read and its write";
    }
}

TEST(ThreadScheduleTest, OneSeedGivesOneOrderAndSeedsGiveDifferentOnes) {
    SKIP_DELIBERATE_RACE();
    std::set<std::vector<int>> orders;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        const Race first = RunRace(seed, {});
        EXPECT_EQ(RunRace(seed, {}).order, first.order) << "seed " << seed;
        orders.insert(first.order);
    }
    EXPECT_GT(orders.size(), 2u);
}

// A call the handset makes inside another (SetWindowLongW passes on to
// SetWindowLongPtrW) is no switch point; only the program's own calls are.
int g_nestedCalls = 0;
int WINAPI NestedCallsMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    for (int i = 0; i < 10; ++i) {
        if (g_nestedCalls)
            SetWindowLongW(nullptr, GWL_USERDATA, 0);
        else
            GetTickCount();
    }
    return 0;
}
const PROGRAM_IMAGE kNestedCallsImage = {&NestedCallsMain, nullptr};

uint64_t SwitchPointsOf(bool nested) {
    g_nestedCalls = nested;
    handset::Handset hs;
    hs.SetLineSink([](const std::string&) {});
    hs.scheduler().SetSchedule(7);
    hs.RegisterProgram(u"\\Windows\\calls.exe", &kNestedCallsImage);
    hs.StartProgram(u"\\Windows\\calls.exe", u"");
    hs.RunUntilIdle();
    return hs.scheduler().Schedule()->SwitchPoints();
}

// The program has one thread of its own and nothing races: this runs under
// the race detector too.
TEST(ThreadScheduleTest, ACallInsideAnotherIsNoSwitchPoint) {
    EXPECT_EQ(SwitchPointsOf(true), SwitchPointsOf(false));
    EXPECT_GE(SwitchPointsOf(false), 10u);
}

}  // namespace
