// The journal hook calls as a program reaches them: "coredll.dll"'s exports,
// a procedure that runs in the process that installed it, the calls' faults,
// and a hook that goes when its process ends.
#include <gtest/gtest.h>

#include <vector>

#include "faults/Faults.h"
#include "input/InputManager.h"
#include "support/HandsetFixture.h"
#include "support/SharedLog.h"
#include "windows/WindowManager.h"

namespace {

using qvtest::HandsetFixture;

// The pid sits beside the message so that a match proves where the procedure ran, not only that it
// ran.
struct SeenEvent {
    UINT message;
    DWORD pid;

    bool operator==(const SeenEvent&) const = default;
};
// A hook procedure gets no context argument, so it finds the log here; the fixture sets this
// before a test body and clears it after.
qvtest::SharedLog<SeenEvent>* g_seen = nullptr;

template <class PFN>
PFN CoreExport(const char16_t* name) {
    // The export is found by name at run time, as a program would find it. The cast checks
    // nothing, so PFN has to match the export's real signature.
    HMODULE core = LoadLibraryW(u"coredll.dll");
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(GetProcAddressW(core, name)));
}

LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const EVENTMSG& e = *reinterpret_cast<const EVENTMSG*>(lParam);
    // Logged before the event is handed on, so it counts as seen even when CallNextHookEx then
    // fails.
    g_seen->Add(SeenEvent{e.message, GetCurrentProcessId()});
    return CoreExport<PFN_CallNextHookEx>(u"CallNextHookEx")(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK QuitOnDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class JournalHookApiTest : public HandsetFixture {
protected:
    JournalHookApiTest() { g_seen = &log; }
    ~JournalHookApiTest() override { g_seen = nullptr; }

    qvtest::SharedLog<SeenEvent> log;
    // Bound to log's entries, so it has to be declared after log: members are initialised in
    // declaration order.
    std::vector<SeenEvent>& seen = log.entries();
};

TEST_F(JournalHookApiTest, AHookInstalledThroughCoreDllRunsInItsProcessUntilItEnds) {
    HWND window = nullptr;
    DWORD refusedError = 0;
    hs.faults().Arm("QASetWindowsJournalHook", 1);
    const DWORD pid = RunProcess([&window, &refusedError](LPWSTR) {
        auto set = CoreExport<PFN_QASetWindowsJournalHook>(u"QASetWindowsJournalHook");
        EVENTMSG record{};
        if (set(WH_JOURNALRECORD, Hook, &record) != nullptr) return 1;  // the armed fault refuses the first
        refusedError = GetLastError();
        if (set(WH_JOURNALRECORD, Hook, &record) == nullptr) return 1;
        WNDCLASSW wc{};
        // The window keeps the process alive in its message loop and gives the test a way to end
        // it: WM_CLOSE destroys the window, WM_DESTROY posts the quit message, GetMessageW returns
        // 0 and the program returns.
        wc.lpfnWndProc = QuitOnDestroy;
        wc.lpszClassName = u"HookOwner";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"HookOwner", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        return 0;
    });
    ASSERT_TRUE(hs.IsProcessRunning(pid));
    EXPECT_EQ(refusedError, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    // One, not two: the refused call left no hook behind.
    ASSERT_EQ(hs.input().HookCount(), 1u);

    hs.input().Key(0x41, false);
    hs.RunUntilIdle();
    EXPECT_EQ(seen, (std::vector<SeenEvent>{{WM_KEYDOWN, pid}, {WM_KEYUP, pid}}));
    EXPECT_EQ(hs.input().EventsPassedOn(), 2u);
    // A failed CallNextHookEx hands nothing on.
    hs.faults().Arm("CallNextHookEx", 1);
    // Two more records are seen, key down and key up, making 4, but the armed fault stops one of
    // them, so the passed-on count goes from 2 to 3.
    hs.input().Key(0x42, false);
    hs.RunUntilIdle();
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(hs.input().EventsPassedOn(), 3u);

    hs.windows().PostMessage(window, WM_CLOSE, 0, 0);
    hs.RunUntilIdle();
    ASSERT_FALSE(hs.IsProcessRunning(pid));
    // The program never unhooks, so the hook can only have gone with its process.
    EXPECT_EQ(hs.input().HookCount(), 0u);
}

}  // namespace
