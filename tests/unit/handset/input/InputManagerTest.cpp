// The handset's input as hook procedures see it: the records a key and a tap
// make, the chain of hooks newest first, what CallNextHookEx hands on, and
// hooks that go with their process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faults/Faults.h"
#include "input/InputManager.h"
#include "support/HandsetFixture.h"
#include "support/SharedLog.h"
#include "windows/WindowManager.h"

namespace {

using qvtest::HandsetFixture;

struct SeenEvent {
    char hook;  // 'A' or 'B'
    UINT message;
    UINT paramL;
    UINT paramH;
    DWORD time;
    DWORD pid;

    bool operator==(const SeenEvent&) const = default;
};
qvtest::SharedLog<SeenEvent>* g_seen = nullptr;
// Hook B hands on only what this allows.
bool (*g_bPassesOn)(const EVENTMSG&) = nullptr;

PFN_CallNextHookEx CallNext() {
    HMODULE core = LoadLibraryW(u"coredll.dll");
    return reinterpret_cast<PFN_CallNextHookEx>(
        reinterpret_cast<void (*)()>(GetProcAddressW(core, u"CallNextHookEx")));
}

void Record(char hook, LPARAM lParam) {
    const EVENTMSG& e = *reinterpret_cast<const EVENTMSG*>(lParam);
    // Two hooks' procedures run on threads of their own: their records are kept under a lock.
    g_seen->Add(SeenEvent{hook, e.message, e.paramL, e.paramH, e.time, GetCurrentProcessId()});
}

LRESULT CALLBACK HookA(int code, WPARAM wParam, LPARAM lParam) {
    Record('A', lParam);
    return CallNext()(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK HookB(int code, WPARAM wParam, LPARAM lParam) {
    Record('B', lParam);
    if (g_bPassesOn == nullptr || g_bPassesOn(*reinterpret_cast<const EVENTMSG*>(lParam)))
        return CallNext()(nullptr, code, wParam, lParam);
    return 0;
}

LRESULT CALLBACK QuitOnDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class InputManagerTest : public HandsetFixture {
protected:
    InputManagerTest() { g_seen = &log; }
    ~InputManagerTest() override {
        g_seen = nullptr;
        g_bPassesOn = nullptr;
    }

    // A process that installs proc and keeps running with a window until it is closed.
    DWORD InstallIn(HOOKPROC proc, HWND* window) {
        return RunProcess([proc, window](LPWSTR) {
            HMODULE core = LoadLibraryW(u"coredll.dll");
            auto set = reinterpret_cast<PFN_QASetWindowsJournalHook>(
                reinterpret_cast<void (*)()>(GetProcAddressW(core, u"QASetWindowsJournalHook")));
            EVENTMSG record{};
            if (set(WH_JOURNALRECORD, proc, &record) == nullptr) return 1;
            WNDCLASSW wc{};
            wc.lpfnWndProc = QuitOnDestroy;
            wc.lpszClassName = u"HookOwner";
            RegisterClassW(&wc);
            *window = CreateWindowExW(0, u"HookOwner", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
            return 0;
        });
    }

    qvtest::SharedLog<SeenEvent> log;
    std::vector<SeenEvent>& seen = log.entries();
};

TEST_F(InputManagerTest, KeysAndTapsReachTheHookAsRecordsInItsOwnProcess) {
    HWND window = nullptr;
    const DWORD pid = InstallIn(HookA, &window);
    hs.RunFor(1234);
    hs.input().Key(0x41, false);
    hs.input().Key(0x73, true);
    hs.input().Tap(100, 200);
    hs.RunUntilIdle();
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
    EXPECT_EQ(hs.input().EventsPassedOn(), 7u);
}

TEST_F(InputManagerTest, TheNewestHookSeesAnEventFirstAndTheOlderOnlyWhatItHandsOn) {
    HWND windowA = nullptr, windowB = nullptr;
    const DWORD pidA = InstallIn(HookA, &windowA);
    const DWORD pidB = InstallIn(HookB, &windowB);
    g_bPassesOn = [](const EVENTMSG& e) { return e.message == WM_KEYDOWN; };
    hs.input().Key(0x41, false);
    hs.RunUntilIdle();
    EXPECT_EQ(seen, (std::vector<SeenEvent>{
                        {'B', WM_KEYDOWN, 0x41, 0x41, 0, pidB},
                        {'B', WM_KEYUP, 0x41, 0x41, 0, pidB},
                        {'A', WM_KEYDOWN, 0x41, 0x41, 0, pidA},
                    }));
    EXPECT_EQ(hs.input().EventsPassedOn(), 1u);
    // A failed CallNextHookEx hands nothing on either.
    seen.clear();
    g_bPassesOn = nullptr;
    hs.faults().Arm("CallNextHookEx", 1);
    hs.input().Key(0x42, false);
    hs.RunUntilIdle();
    EXPECT_EQ(seen.size(), 3u);  // B twice, A only the key up
    EXPECT_EQ(seen.back().message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(hs.input().EventsPassedOn(), 2u);
}

TEST_F(InputManagerTest, AHookGoesWithItsProcessAndWhatWaitedForItMovesOn) {
    HWND windowA = nullptr, windowB = nullptr;
    InstallIn(HookA, &windowA);
    const DWORD pidB = InstallIn(HookB, &windowB);
    // B's program ends before its input thread sees the key.
    hs.input().Key(0x41, false);
    hs.windows().PostMessage(windowB, WM_CLOSE, 0, 0);
    hs.RunUntilIdle();
    ASSERT_FALSE(hs.IsProcessRunning(pidB));
    EXPECT_EQ(hs.input().HookCount(), 1u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].hook, 'A');
    EXPECT_EQ(seen[1].hook, 'A');
    EXPECT_EQ(hs.input().EventsPassedOn(), 2u);
}

TEST_F(InputManagerTest, OneJournalRecordHookAProcess) {
    struct Results {
        HHOOK first, second, playback;
        DWORD secondError, playbackError;
        BOOL unhooked, unhookedAgain;
    } r{};
    RunProcess([&r](LPWSTR) {
        HMODULE core = LoadLibraryW(u"coredll.dll");
        auto set = reinterpret_cast<PFN_QASetWindowsJournalHook>(
            reinterpret_cast<void (*)()>(GetProcAddressW(core, u"QASetWindowsJournalHook")));
        auto unhook = reinterpret_cast<PFN_QAUnhookWindowsJournalHook>(
            reinterpret_cast<void (*)()>(GetProcAddressW(core, u"QAUnhookWindowsJournalHook")));
        EVENTMSG record{};
        r.first = set(WH_JOURNALRECORD, HookA, &record);
        r.second = set(WH_JOURNALRECORD, HookB, &record);
        r.secondError = GetLastError();
        r.playback = set(1, HookB, &record);
        r.playbackError = GetLastError();
        r.unhooked = unhook(WH_JOURNALRECORD);
        r.unhookedAgain = unhook(WH_JOURNALRECORD);
        return 0;
    });
    EXPECT_NE(r.first, nullptr);
    EXPECT_EQ(r.second, nullptr);
    EXPECT_EQ(r.secondError, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(r.playback, nullptr);
    EXPECT_EQ(r.playbackError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(r.unhooked);
    EXPECT_FALSE(r.unhookedAgain);
    EXPECT_EQ(hs.input().HookCount(), 0u);
}

}  // namespace
