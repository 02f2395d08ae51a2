// The power-event thread as the notifier uses it: a window on a service
// thread owns the object, starts and stops it, and receives
// WM_NOTIFY_POWER_OFF for the power manager's idle and unattended transitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Messages.h"
#include "faults/Faults.h"
#include "power/PowerManager.h"
#include "support/HandsetFixture.h"
#include "watchers/PowerEventThread.h"
#include "windows/WindowManager.h"

namespace {

using qvtest::HandsetFixture;

constexpr UINT kStart = WM_APP + 1;
constexpr UINT kStop = WM_APP + 2;
constexpr UINT kClearTarget = WM_APP + 3;
constexpr UINT kStartAndStop = WM_APP + 4;

struct OwnerRecord {
    CPowerEventThread* thread = nullptr;
    unsigned powerOffs = 0;
    std::vector<bool> results;  // of every Start and Stop, in order
    DWORD startAndStopMs = 0;
};
OwnerRecord* g_owner = nullptr;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CPowerEventThread& thread = *g_owner->thread;
    switch (msg) {
    case WM_NOTIFY_POWER_OFF:
        EXPECT_EQ(wParam, 0u);
        EXPECT_EQ(lParam, 0);
        ++g_owner->powerOffs;
        return 0;
    case kStart:
        g_owner->results.push_back(thread.Start());
        return 0;
    case kStop:
        g_owner->results.push_back(thread.Stop());
        return 0;
    case kClearTarget:
        thread.SetTargetWindow(nullptr);
        return 0;
    case kStartAndStop: {
        const DWORD started = GetTickCount();
        g_owner->results.push_back(thread.Start());
        g_owner->results.push_back(thread.Stop());
        g_owner->startAndStopMs = GetTickCount() - started;
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

class PowerEventThreadTest : public HandsetFixture {
protected:
    PowerEventThreadTest() { g_owner = &owner; }
    ~PowerEventThreadTest() override { g_owner = nullptr; }

    // The owner window's process: as the notifier does, Stop, set the target
    // and Start at creation, and Stop again when the loop has ended.
    void Boot(bool startAtCreation = true) {
        m_pid = RunProcess([this, startAtCreation](LPWSTR) {
            CPowerEventThread thread;
            owner.thread = &thread;
            WNDCLASSW wc{};
            wc.lpfnWndProc = OwnerProc;
            wc.lpszClassName = u"PowerOwner";
            RegisterClassW(&wc);
            m_hwnd = CreateWindowExW(0, u"PowerOwner", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
            owner.results.push_back(thread.Stop());
            thread.SetTargetWindow(m_hwnd);
            if (startAtCreation) owner.results.push_back(thread.Start());
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
            owner.results.push_back(thread.Stop());
            owner.thread = nullptr;
            return 0;
        });
    }
    void Tell(UINT msg) {
        hs.windows().PostMessage(m_hwnd, msg, 0, 0);
        hs.RunUntilIdle();
    }
    void Transition(DWORD flags, const std::u16string& name = u"state") {
        hs.power().Transition(flags, name);
        hs.RunUntilIdle();
    }
    size_t PowerOffLines() const {
        size_t n = 0;
        for (const auto& line : lines)
            if (line == "[QV][E/I] get the power off event") ++n;
        return n;
    }

    OwnerRecord owner;
    HWND m_hwnd = nullptr;
    DWORD m_pid = 0;
};

TEST_F(PowerEventThreadTest, OnlyTransitionsIntoIdleOrUnattendedPost) {
    Boot();
    ASSERT_EQ(owner.results, (std::vector<bool>{false, true}));  // nothing to stop, then started
    const struct {
        const char* what;
        DWORD flags;
        unsigned posts;
    } cases[] = {
        {"on", POWER_STATE_ON, 0},
        {"idle", POWER_STATE_IDLE, 1},
        {"unattended", POWER_STATE_UNATTENDED, 1},
        {"idle and user idle", POWER_STATE_IDLE | POWER_STATE_USERIDLE, 1},
        {"idle and unattended", POWER_STATE_IDLE | POWER_STATE_UNATTENDED, 1},
        {"user idle", POWER_STATE_USERIDLE, 0},
        {"suspend", POWER_STATE_SUSPEND, 0},
        {"on and password", POWER_STATE_ON | POWER_STATE_PASSWORD, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned before = owner.powerOffs;
        const size_t linesBefore = PowerOffLines();
        Transition(c.flags);
        EXPECT_EQ(owner.powerOffs - before, c.posts);
        EXPECT_EQ(PowerOffLines() - linesBefore, c.posts);
    }
}

TEST_F(PowerEventThreadTest, TransitionsQueuedBeforeTheThreadWakesAreReadInOneDrain) {
    Boot();
    hs.power().Transition(POWER_STATE_IDLE, u"useridle");
    hs.power().Transition(POWER_STATE_ON, u"on");
    hs.power().Transition(POWER_STATE_UNATTENDED, u"unattended");
    // The thread's next wait fails and ends it: only what one wake-up reads counts.
    hs.faults().Arm("MsgWaitForMultipleObjectsEx", 1);
    hs.RunUntilIdle();
    EXPECT_EQ(owner.powerOffs, 2u);
    // The thread left its loop and cleaned up after itself.
    EXPECT_EQ(hs.power().RequestCount(), 0u);
    Tell(kStop);
    EXPECT_EQ(owner.results.back(), true);
}

TEST_F(PowerEventThreadTest, TheQueueHoldsFourTransitions) {
    Boot();
    for (int i = 0; i < 6; ++i) hs.power().Transition(POWER_STATE_IDLE, u"useridle");
    hs.RunUntilIdle();
    EXPECT_EQ(owner.powerOffs, 4u);
    // A message holds 536 bytes: a record with a 261-character name just fits
    // (12 + 262 x 2 bytes), one with 262 characters is never seen.
    Transition(POWER_STATE_IDLE, std::u16string(262, u'x'));
    EXPECT_EQ(owner.powerOffs, 4u);
    Transition(POWER_STATE_IDLE, std::u16string(261, u'x'));
    EXPECT_EQ(owner.powerOffs, 5u);
}

TEST_F(PowerEventThreadTest, ASecondStartStartsNoSecondThread) {
    Boot();
    Tell(kStart);
    EXPECT_EQ(owner.results, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(hs.power().RequestCount(), 1u);
    Transition(POWER_STATE_IDLE);
    EXPECT_EQ(owner.powerOffs, 1u);
}

TEST_F(PowerEventThreadTest, WithNoTargetWindowTheEventIsLoggedButNotPosted) {
    Boot();
    Tell(kClearTarget);
    Transition(POWER_STATE_UNATTENDED);
    EXPECT_EQ(PowerOffLines(), 1u);
    EXPECT_EQ(owner.powerOffs, 0u);
    Tell(kStop);
    EXPECT_EQ(owner.results.back(), true);
}

TEST_F(PowerEventThreadTest, StopEndsTheThreadAndStartRunsItAgain) {
    Boot();
    const uint64_t before = hs.Tick();
    Tell(kStop);
    EXPECT_EQ(owner.results.back(), true);
    EXPECT_EQ(hs.Tick(), before);  // it ended at once, without using up the wait
    EXPECT_EQ(hs.power().RequestCount(), 0u);
    Transition(POWER_STATE_IDLE);
    EXPECT_EQ(owner.powerOffs, 0u);
    Tell(kStop);
    EXPECT_EQ(owner.results.back(), false);  // nothing to stop
    Tell(kStart);
    Transition(POWER_STATE_IDLE);
    EXPECT_EQ(owner.powerOffs, 1u);
}

TEST_F(PowerEventThreadTest, AThreadThatDoesNotEndWithinTwoSecondsIsTerminated) {
    Boot(false);
    // The power manager takes 5 s to answer the thread's request.
    hs.power().SetRequestDelay(5000);
    hs.windows().PostMessage(m_hwnd, kStartAndStop, 0, 0);
    hs.RunFor(10000);
    EXPECT_EQ(owner.results, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(owner.startAndStopMs, 2000u);
    // The thread was ended in the middle of its request, which never took effect.
    EXPECT_EQ(hs.power().RequestsGranted(), 0u);
    Transition(POWER_STATE_IDLE);
    EXPECT_EQ(owner.powerOffs, 0u);
    hs.power().SetRequestDelay(0);
    Tell(kStart);
    Transition(POWER_STATE_IDLE);
    EXPECT_EQ(owner.powerOffs, 1u);
}

// A stop the thread never hears of (the stop event cannot be set) ends in
// TerminateThread: Stop says it failed, and no thread is left to post.
TEST_F(PowerEventThreadTest, AThreadThatNeverHearsTheStopIsTerminatedAndWaitedFor) {
    Boot();
    hs.faults().Arm("EventModify", 1);
    // In one run: the thread goes round its loop, reading the object, and the stop comes.
    hs.power().Transition(POWER_STATE_IDLE, u"state");
    hs.windows().PostMessage(m_hwnd, kStop, 0, 0);
    hs.RunFor(5000);
    EXPECT_EQ(owner.powerOffs, 1u);
    EXPECT_EQ(owner.results.back(), false);
    Transition(POWER_STATE_IDLE);
    EXPECT_EQ(owner.powerOffs, 1u);  // no thread is left to post it
}

TEST_F(PowerEventThreadTest, ASetupThatFailsEndsTheThreadQuietly) {
    for (const char* call : {"CreateMsgQueue", "RequestPowerNotifications"}) {
        SCOPED_TRACE(call);
        hs.faults().Arm(call, 1);
        owner = OwnerRecord();
        Boot();
        EXPECT_EQ(owner.results, (std::vector<bool>{false, true}));  // the start still succeeds
        Transition(POWER_STATE_IDLE);
        EXPECT_EQ(owner.powerOffs, 0u);
        EXPECT_EQ(hs.power().RequestCount(), 0u);
        Tell(kStop);
        EXPECT_EQ(owner.results.back(), true);
        Tell(WM_CLOSE);
    }
}

TEST_F(PowerEventThreadTest, StartFailsWhenTheEventOrTheThreadCannotBeCreated) {
    Boot(false);
    hs.faults().Arm("CreateEventW", 1);
    Tell(kStart);
    hs.faults().Arm("CreateThread", 1);
    Tell(kStart);
    Tell(kStart);
    EXPECT_EQ(owner.results, (std::vector<bool>{false, false, false, true}));
    Transition(POWER_STATE_IDLE);
    EXPECT_EQ(owner.powerOffs, 1u);
}

TEST_F(PowerEventThreadTest, TheNotifierThreadsEndStopsTheThread) {
    Boot();
    Tell(WM_CLOSE);
    EXPECT_FALSE(hs.IsProcessRunning(m_pid));
    EXPECT_EQ(owner.results, (std::vector<bool>{false, true, true}));
}

}  // namespace
