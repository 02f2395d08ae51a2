// The handset's input as hook procedures see it: the records a key and a tap
// make, the chain of hooks newest first, what CallNextHook hands on, and
// hooks that go with their process. The manager runs on a fake host, so each
// hook's input thread runs only when the test lets it.
#include <gtest/gtest.h>

#include <vector>

#include "input/InputManager.h"
#include "unit/handset/input/FakeInputHost.h"

namespace {

using handset::InputManager;
using handset::testing::FakeInputHost;

struct SeenEvent {
    char hook;  // 'A' or 'B'
    UINT message;
    UINT paramL;
    UINT paramH;
    DWORD time;
    DWORD pid;

    bool operator==(const SeenEvent&) const = default;
};

// What the hook procedures reach: they are plain functions, as on the phone.
FakeInputHost* g_host = nullptr;
InputManager* g_input = nullptr;
std::vector<SeenEvent>* g_seen = nullptr;
// Hook B hands on only what this allows.
bool (*g_bPassesOn)(const EVENTMSG&) = nullptr;

void Record(char hook, LPARAM lParam) {
    const EVENTMSG& e = *reinterpret_cast<const EVENTMSG*>(lParam);
    g_seen->push_back(SeenEvent{hook, e.message, e.paramL, e.paramH, e.time, g_host->CurrentProcessId()});
}

LRESULT CALLBACK HookA(int code, WPARAM wParam, LPARAM lParam) {
    Record('A', lParam);
    return g_input->CallNextHook(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK HookB(int code, WPARAM wParam, LPARAM lParam) {
    Record('B', lParam);
    if (g_bPassesOn == nullptr || g_bPassesOn(*reinterpret_cast<const EVENTMSG*>(lParam)))
        return g_input->CallNextHook(nullptr, code, wParam, lParam);
    return 0;
}

class InputManagerTest : public ::testing::Test {
protected:
    InputManagerTest() {
        g_host = &host;
        g_input = &input;
        g_seen = &seen;
    }
    ~InputManagerTest() override {
        g_host = nullptr;
        g_input = nullptr;
        g_seen = nullptr;
        g_bPassesOn = nullptr;
    }

    // The process pid installs proc; the handle.
    HHOOK InstallIn(DWORD pid, HOOKPROC proc, int filterType = WH_JOURNALRECORD) {
        const DWORD caller = host.currentPid;
        host.currentPid = pid;
        EVENTMSG record{};
        HHOOK hook = input.SetJournalHook(filterType, proc, &record);
        host.currentPid = caller;
        return hook;
    }

    FakeInputHost host;
    InputManager input{host};
    std::vector<SeenEvent> seen;
};

TEST_F(InputManagerTest, KeysAndTapsReachTheHookAsRecordsInItsOwnProcess) {
    const DWORD pid = 7;
    ASSERT_NE(InstallIn(pid, HookA), nullptr);
    host.tick = 1234;
    input.Key(0x41, false);
    input.Key(0x73, true);
    input.Tap(100, 200);
    EXPECT_TRUE(seen.empty());  // the procedure runs on its own thread, not the sender's
    host.RunInputThreads();
    const UINT point = 200u << 16 | 100u;
    EXPECT_EQ(seen, (std::vector<SeenEvent>{
                        {'A', WM_KEYDOWN, 0x41, 0x41, 1234, pid},
                        {'A', WM_KEYUP, 0x41, 0x41, 1234, pid},
                        {'A', WM_SYSKEYDOWN, 0x73, 0x73, 1234, pid},
                        {'A', WM_SYSKEYUP, 0x73, 0x73, 1234, pid},
                        {'A', WM_LBUTTONDOWN, point, 0, 1234, pid},
                        {'A', WM_MOUSEMOVE, point, 0, 1234, pid},
                        {'A', WM_LBUTTONUP, point, 0, 1234, pid},
                    }));
    EXPECT_EQ(input.EventsPassedOn(), 7u);
}

TEST_F(InputManagerTest, TheNewestHookSeesAnEventFirstAndTheOlderOnlyWhatItHandsOn) {
    const DWORD pidA = 7, pidB = 8;
    InstallIn(pidA, HookA);
    InstallIn(pidB, HookB);
    g_bPassesOn = [](const EVENTMSG& e) { return e.message == WM_KEYDOWN; };
    input.Key(0x41, false);
    host.RunInputThreads();
    EXPECT_EQ(seen, (std::vector<SeenEvent>{
                        {'B', WM_KEYDOWN, 0x41, 0x41, 0, pidB},
                        {'B', WM_KEYUP, 0x41, 0x41, 0, pidB},
                        {'A', WM_KEYDOWN, 0x41, 0x41, 0, pidA},
                    }));
    EXPECT_EQ(input.EventsPassedOn(), 1u);
    // A call from outside any hook's thread hands nothing on.
    const EVENTMSG stray{WM_KEYDOWN, 1, 1, 0, nullptr};
    EXPECT_EQ(input.CallNextHook(nullptr, HC_ACTION, 0, reinterpret_cast<LPARAM>(&stray)), 0);
    host.RunInputThreads();
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(input.EventsPassedOn(), 1u);
}

TEST_F(InputManagerTest, AHookGoesWithItsProcessAndWhatWaitedForItMovesOn) {
    InstallIn(7, HookA);
    InstallIn(8, HookB);
    // B's program ends before its input thread sees the key.
    input.Key(0x41, false);
    input.OnProcessEnd(8);
    host.RunInputThreads();
    EXPECT_EQ(input.HookCount(), 1u);
    EXPECT_EQ(host.RunningThreads(), 1u);  // B's input thread has ended with its hook
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].hook, 'A');
    EXPECT_EQ(seen[1].hook, 'A');
    EXPECT_EQ(input.EventsPassedOn(), 2u);
}

TEST_F(InputManagerTest, OneJournalRecordHookAProcess) {
    EXPECT_NE(InstallIn(7, HookA), nullptr);
    EXPECT_EQ(InstallIn(7, HookB), nullptr);
    EXPECT_EQ(host.lastError, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(InstallIn(7, HookB, 1), nullptr);  // playback hooks are not kept
    EXPECT_EQ(host.lastError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(InstallIn(8, nullptr), nullptr);
    EXPECT_EQ(host.lastError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_NE(InstallIn(8, HookB), nullptr);  // another process has one of its own
    EXPECT_EQ(host.lastError, static_cast<DWORD>(ERROR_SUCCESS));

    host.currentPid = 7;
    EXPECT_TRUE(input.UnhookJournalHook(WH_JOURNALRECORD));
    EXPECT_FALSE(input.UnhookJournalHook(WH_JOURNALRECORD));
    EXPECT_EQ(host.lastError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    host.RunInputThreads();
    EXPECT_EQ(input.HookCount(), 1u);
    EXPECT_EQ(host.RunningThreads(), 1u);
}

}  // namespace
