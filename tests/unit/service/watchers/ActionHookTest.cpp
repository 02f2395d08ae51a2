// The action hook as the notifier uses it: a window on a service thread
// starts and stops the hook; keys and taps from the handset's input reach
// ETL::JournalRecordProc, which posts the ones that count to that window.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Messages.h"
#include "faults/Faults.h"
#include "input/InputManager.h"
#include "registry/ControllerRegistry.h"
#include "support/HandsetFixture.h"
#include "watchers/ActionHook.h"
#include "windows/WindowManager.h"

namespace {

using qvtest::HandsetFixture;

constexpr DWORD kAlertId = 0x01000005;
constexpr UINT kStartHook = WM_APP + 1;  // wParam: the alert id
constexpr UINT kStopHook = WM_APP + 2;
constexpr UINT kQueryHook = WM_APP + 3;
constexpr UINT kCallProcedure = WM_APP + 4;  // wParam: the hook code; lParam: the EVENTMSG

// What the stand-in notifier window saw and what the hook told it.
struct NotifierRecord {
    // wParam is the system key's code, or 0 for taps and other keys; lParam is the alert id given
    // to Start.
    std::vector<std::pair<WPARAM, LPARAM>> posts;
    std::vector<bool> startResults;
    // This and alertId change only when kQueryHook is handled, so a test must send that message
    // before reading them.
    bool isStarted = false;
    DWORD alertId = 0;
};
// The window procedure reaches its record through this pointer, which must refer to a live record
// while control messages or posts are being handled.
NotifierRecord* g_notifier = nullptr;

LRESULT CALLBACK NotifierProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NOTIFY_USER_ACTION:
        g_notifier->posts.emplace_back(wParam, lParam);
        return 0;
    case kStartHook:
        // Start gets the window and message to post to, plus the alert id that comes back as
        // lParam in every post.
        g_notifier->startResults.push_back(
            CActionHook::GetInstance()->Start(hwnd, WM_NOTIFY_USER_ACTION, static_cast<DWORD>(wParam)));
        return 0;
    case kStopHook:
        CActionHook::GetInstance()->Stop();
        return 0;
    case kQueryHook:
        g_notifier->isStarted = CActionHook::GetInstance()->IsStarted();
        g_notifier->alertId = CActionHook::GetInstance()->GetAlertId();
        return 0;
    case kCallProcedure:
        ETL::JournalRecordProc(static_cast<int>(wParam), 0, lParam);
        return 0;
    case WM_DESTROY:
        // Ends PumpUntilQuit, and with it the process that owns the window.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

HWND CreateWindowOfClass(LPCWSTR cls, WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
    return CreateWindowExW(0, cls, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// The default handling of WM_CLOSE destroys the window, which then quits the loop, so closing it
// also ends its process.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// GetMessageW gives 0 for WM_QUIT and -1 for an error, so comparing with > 0 leaves the loop in
// both cases.
int PumpUntilQuit() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

class ActionHookTest : public HandsetFixture {
protected:
    ActionHookTest() {
        // Set before the process starts, so the record is in place when the first control message
        // arrives.
        g_notifier = &notifier;
        m_pid = RunProcess([this](LPWSTR) {
            m_hwnd = CreateWindowOfClass(u"QVWND:NotifierClass", NotifierProc);
            return PumpUntilQuit();
        });
    }
    ~ActionHookTest() override { g_notifier = nullptr; }

    // Posts a control message to the notifier window and lets it run.
    void Tell(UINT msg, WPARAM wParam = 0) {
        hs.windows().PostMessage(m_hwnd, msg, wParam, 0);
        hs.RunUntilIdle();
    }
    void StartHook(DWORD alertId = kAlertId) { Tell(kStartHook, alertId); }
    // Stores the low byte of value as a little-endian REG_DWORD, which is enough for the 0 and 1
    // used here.
    void SetLock(DWORD value) {
        const std::vector<BYTE> data = {static_cast<BYTE>(value), 0, 0, 0};
        hs.registry().SetValue(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", REG_DWORD, data);
    }
    // One tap makes three events: down, move and up. The x position is fixed because the bands
    // depend on y.
    void Tap(int y) {
        hs.input().Tap(120, y);
        hs.RunUntilIdle();
    }
    // One key makes two events, down and up, each handled by the hook separately.
    void Key(UINT vk, bool system) {
        hs.input().Key(vk, system);
        hs.RunUntilIdle();
    }
    // The lines printed from here on; the next call starts afresh.
    std::vector<std::string> NewLines() {
        std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(m_mark), lines.end());
        // Only the mark moves; the fixture's full list of lines stays intact.
        m_mark = lines.size();
        return fresh;
    }
    // Counts exact matches and uses up the new lines, so a second count straight afterwards starts
    // from nothing.
    size_t CountNew(const std::string& text) {
        size_t n = 0;
        for (const auto& line : NewLines())
            if (line == text) ++n;
        return n;
    }
    // Taking the posts also empties the record, so the next call returns just what arrived since.
    std::vector<std::pair<WPARAM, LPARAM>> TakePosts() { return std::exchange(notifier.posts, {}); }

    NotifierRecord notifier;
    HWND m_hwnd = nullptr;
    DWORD m_pid = 0;
    // Index in lines of the first line NewLines has not returned yet.
    size_t m_mark = 0;
};

using Posts = std::vector<std::pair<WPARAM, LPARAM>>;
// What each tap event posts under the default alert; an ordinary key event posts the same pair.
const std::pair<WPARAM, LPARAM> kTapPost{0, static_cast<LPARAM>(kAlertId)};

TEST_F(ActionHookTest, TapsCountBetweenTheTitleBandAndTheSoftKeyBand) {
    StartHook();
    const int top = 2 * GetSystemMetrics(SM_CYCAPTION);
    const int bottom = GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYMENU);
    // The expected lines below spell out 51 and 295, so the metrics they derive from are pinned
    // first.
    ASSERT_EQ(top, 52);
    ASSERT_EQ(bottom, 294);
    // Both edges belong to the counting area: 52 and 294 post, while 51 and 295 are skipped.
    const struct {
        int y;
        bool counts;
        const char* skipLine;
    } cases[] = {
        {0, false, "[QV][A/I] 0 is title or bubble icon area. skip this action."},
        {top - 1, false, "[QV][A/I] 51 is title or bubble icon area. skip this action."},
        {top, true, nullptr},
        {160, true, nullptr},
        {bottom, true, nullptr},
        {bottom + 1, false, "[QV][A/I] 295 is soft key area. skip this action."},
        {319, false, "[QV][A/I] 319 is soft key area. skip this action."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("y = " + std::to_string(c.y));
        // Drops what the start or the previous case printed.
        NewLines();
        Tap(c.y);
        // Down, move and up: each counted event posts on its own.
        EXPECT_EQ(TakePosts(), c.counts ? Posts(3, kTapPost) : Posts());
        const std::vector<std::string> printed = NewLines();
        size_t skips = 0;
        for (const auto& line : printed)
            if (c.skipLine != nullptr && line == c.skipLine) ++skips;
        // A skipped tap prints its line once per event, so three times. Where the tap counts there
        // is no line to look for and skips stays 0.
        EXPECT_EQ(skips, c.counts ? 0u : 3u);
    }
}

TEST_F(ActionHookTest, TheTraceOfEachKindOfEvent) {
    StartHook();
    NewLines();
    Tap(100);
    // Each touch event logs the entry, then the camera look-up, then its own name once it has
    // passed the band check.
    EXPECT_EQ(NewLines(), (std::vector<std::string>{
                              "[QV][E/I] ETL::JournalRecordProc", "[QV][E/D] hWndCamera is NULL.",
                              "[QV][E/D] [WM_LBUTTONDOWN]",      "[QV][E/I] ETL::JournalRecordProc",
                              "[QV][E/D] hWndCamera is NULL.",   "[QV][E/D] [WM_MOUSEMOVE]",
                              "[QV][E/I] ETL::JournalRecordProc", "[QV][E/D] hWndCamera is NULL.",
                              "[QV][E/D] [WM_LBUTTONUP]",
                          }));
    // The position is packed with y in the high half and x in the low half, here y = 10 and x =
    // 120. The event is skipped before its name is printed.
    hs.input().SendEvent(WM_LBUTTONDOWN, 10u << 16 | 120u, 0);
    hs.RunUntilIdle();
    EXPECT_EQ(NewLines(), (std::vector<std::string>{
                              "[QV][E/I] ETL::JournalRecordProc",
                              "[QV][E/D] hWndCamera is NULL.",
                              "[QV][A/I] 10 is title or bubble icon area. skip this action.",
                          }));
    // Keys have no position, so the camera look-up is absent from their trace.
    Key(0x0D, false);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{
                              "[QV][E/I] ETL::JournalRecordProc", "[QV][E/D] [WM_KEYDOWN]",
                              "[QV][E/I] ETL::JournalRecordProc", "[QV][E/D] [WM_KEYUP]",
                          }));
    Key(0x72, true);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{
                              "[QV][E/I] ETL::JournalRecordProc", "[QV][E/D] [WM_SYSKEYDOWN]",
                              "[QV][E/I] nVirtKey = (0x72)",      "[QV][E/I] ETL::JournalRecordProc",
                              "[QV][E/D] [WM_SYSKEYUP]",          "[QV][E/I] nVirtKey = (0x72)",
                          }));
    // The name and code are logged before the skip, so a skipped system key still leaves a full
    // trace.
    Key(0x18, true);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{
                              "[QV][E/I] ETL::JournalRecordProc", "[QV][E/D] [WM_SYSKEYDOWN]",
                              "[QV][E/I] nVirtKey = (0x18)",      "[QV][E/I] Skip VK_FINAL key code",
                              "[QV][E/I] ETL::JournalRecordProc", "[QV][E/D] [WM_SYSKEYUP]",
                              "[QV][E/I] nVirtKey = (0x18)",      "[QV][E/I] Skip VK_FINAL key code",
                          }));
}

TEST_F(ActionHookTest, SystemKeysCarryTheirCodeOtherKeysZeroAndVkFinalNothing) {
    StartHook();
    const LPARAM id = static_cast<LPARAM>(kAlertId);
    const struct {
        UINT vk;
        bool system;
        Posts posts;
    } cases[] = {
        {0x41, false, {{0, id}, {0, id}}},
        {0x18, false, {{0, id}, {0, id}}},  // VK_FINAL is skipped only as a system key
        {0x73, true, {{0x73, id}, {0x73, id}}},
        {0x18, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("vk " + std::to_string(c.vk) + (c.system ? " system" : ""));
        Key(c.vk, c.system);
        EXPECT_EQ(TakePosts(), c.posts);
    }
    // The code a system key carries is paramH's.
    hs.input().SendEvent(WM_SYSKEYDOWN, 0x41, 0x73);
    hs.input().SendEvent(WM_KEYDOWN, 0x41, 0x73);
    hs.RunUntilIdle();
    // The 0x41 in paramL appears in neither post: the system key carries 0x73 and the plain key 0.
    EXPECT_EQ(TakePosts(), (Posts{{0x73, id}, {0, id}}));
}

TEST_F(ActionHookTest, OtherMessagesAndOtherHookCodesPostNothing) {
    StartHook();
    const UINT others[] = {WM_CHAR, 0x0204 /* right button down */, 0x0203 /* double click */, 0x00FF, 0x0050};
    // As a position 0x00A00078 is x = 120, y = 160, inside the counting area, so it is the message
    // kind that keeps these from posting.
    for (UINT message : others) hs.input().SendEvent(message, 0x00A00078, 0x41);
    hs.RunUntilIdle();
    EXPECT_TRUE(TakePosts().empty());
    // A code other than HC_ACTION is only passed on, without the lock being read.
    SetLock(1);
    NewLines();
    // The message carries this local's address, so the event must stay in scope until RunUntilIdle
    // has handled it.
    EVENTMSG event{WM_KEYDOWN, 0x41, 0x41, 0, nullptr};
    hs.windows().PostMessage(m_hwnd, kCallProcedure, 3, reinterpret_cast<LPARAM>(&event));
    hs.RunUntilIdle();
    // The lock is set, so reading it would have added a line saying the device is locked; the
    // entry line alone shows that it was not read.
    EXPECT_EQ(NewLines(), std::vector<std::string>{"[QV][E/I] ETL::JournalRecordProc"});
    EXPECT_TRUE(TakePosts().empty());
}

TEST_F(ActionHookTest, TheCameraWindowMakesTheWholeScreenCount) {
    StartHook();
    HWND camera = nullptr;
    RunProcess([&](LPWSTR) {
        camera = CreateWindowOfClass(u"KORVCAMERA", PlainProc);
        return PumpUntilQuit();
    });
    NewLines();
    for (int y : {0, 300, 319}) Tap(y);
    // All three positions lie in the skipped bands, yet with the camera window present each of the
    // 3 x 3 events posts.
    EXPECT_EQ(TakePosts(), Posts(9, kTapPost));
    EXPECT_EQ(CountNew("[QV][E/D] bVerifyTouchRegion is false."), 9u);
    // The camera closes: the bands are back.
    hs.windows().PostMessage(camera, WM_CLOSE, 0, 0);
    hs.RunUntilIdle();
    // y = 300 lies below the lower edge of 294, so it is skipped again.
    Tap(300);
    EXPECT_TRUE(TakePosts().empty());
}

TEST_F(ActionHookTest, NothingPostsWhileLockedAndEveryEventLogsTheLock) {
    StartHook();
    SetLock(1);
    NewLines();
    const uint64_t passedBefore = hs.input().EventsPassedOn();
    Key(0x41, false);
    Key(0x73, true);
    Tap(160);
    EXPECT_TRUE(TakePosts().empty());
    // Two keys of two events and a tap of three make 7, and each event logs the lock.
    EXPECT_EQ(CountNew("[QV][A/I] Device is locked."), 7u);
    // Every event still went on to the rest of the device.
    EXPECT_EQ(hs.input().EventsPassedOn() - passedBefore, 7u);
    // Unlocking takes effect without restarting the hook.
    SetLock(0);
    Tap(160);
    EXPECT_EQ(TakePosts().size(), 3u);
    EXPECT_EQ(CountNew("[QV][A/I] Device is locked."), 0u);
}

TEST_F(ActionHookTest, EveryEventIsPassedOnWhetherItCountsOrNot) {
    StartHook();
    hs.input().Key(0x41, false);   // counts
    hs.input().Key(0x18, true);    // VK_FINAL: skipped
    hs.input().Tap(10, 10);        // title band: skipped
    hs.input().Tap(10, 160);       // counts
    hs.input().SendEvent(WM_CHAR, 0x41, 0);
    hs.RunUntilIdle();
    // Two keys give 4 events, two taps 6 and the character 1, making 11. Of these the first key's
    // 2 and the second tap's 3 post.
    EXPECT_EQ(hs.input().EventsPassedOn(), 11u);
    EXPECT_EQ(TakePosts().size(), 5u);
}

TEST_F(ActionHookTest, ASecondStartKeepsTheRunningHookAndItsAlert) {
    NewLines();
    StartHook(kAlertId);
    const std::string startLine = "[QV][E/I] CActionHook::Start(" +
                                  std::to_string(reinterpret_cast<uintptr_t>(m_hwnd)) + ", " +
                                  std::to_string(WM_NOTIFY_USER_ACTION) + ", " + std::to_string(kAlertId) + ")";
    EXPECT_EQ(NewLines(), std::vector<std::string>{startLine});
    StartHook(0x01000009);
    // The refused start leaves the first alert id in force, as the query and the posts below
    // confirm.
    EXPECT_EQ(notifier.startResults, (std::vector<bool>{true, false}));
    EXPECT_EQ(hs.input().HookCount(), 1u);
    Tell(kQueryHook);
    EXPECT_TRUE(notifier.isStarted);
    EXPECT_EQ(notifier.alertId, kAlertId);
    Key(0x41, false);
    // Two posts for the key's down and up, not four, so a single hook is at work.
    EXPECT_EQ(TakePosts(), Posts(2, kTapPost));
}

TEST_F(ActionHookTest, StopRemovesTheHookAndAStopWithoutOneOnlyLogs) {
    NewLines();
    Tell(kStopHook);
    EXPECT_EQ(NewLines(), std::vector<std::string>{"[QV][E/I] CActionHook::Stop()"});
    StartHook();
    Tell(kStopHook);
    Tell(kQueryHook);
    EXPECT_FALSE(notifier.isStarted);
    // Stopping also resets the alert id to 0.
    EXPECT_EQ(notifier.alertId, 0u);
    EXPECT_EQ(hs.input().HookCount(), 0u);
    NewLines();
    Key(0x41, false);
    Tap(160);
    EXPECT_TRUE(TakePosts().empty());
    EXPECT_TRUE(NewLines().empty());  // the procedure no longer runs
    // Started again for another alert, it serves that one.
    StartHook(0x02000001);
    Key(0x41, false);
    EXPECT_EQ(TakePosts(), Posts(2, {0, 0x02000001}));
}

TEST_F(ActionHookTest, AStartThePlatformRefusesLeavesTheHookStopped) {
    hs.faults().Arm("QASetWindowsJournalHook", 1);
    StartHook();
    Tell(kQueryHook);
    EXPECT_FALSE(notifier.isStarted);
    EXPECT_EQ(hs.input().HookCount(), 0u);
    // The refusal leaves no half-started state behind, so the next start succeeds.
    StartHook();
    EXPECT_EQ(notifier.startResults, (std::vector<bool>{false, true}));
}

TEST_F(ActionHookTest, WithoutCoreDllStartFailsQuietly) {
    // A service whose first use of the hook cannot load the module.
    NotifierRecord other;
    // The second process gets its own record, so its results do not mix with the fixture's.
    g_notifier = &other;
    HWND hwnd = nullptr;
    RunProcess([&](LPWSTR) {
        hwnd = CreateWindowOfClass(u"QVWND:OtherNotifier", NotifierProc);
        return PumpUntilQuit();
    });
    // Armed after the window exists and before the first Start, so the failure hits the hook's own
    // load.
    hs.faults().Arm("LoadLibraryW", 1);
    hs.windows().PostMessage(hwnd, kStartHook, kAlertId, 0);
    // Stop must also return normally after a failed start.
    hs.windows().PostMessage(hwnd, kStopHook, 0, 0);
    hs.RunUntilIdle();
    EXPECT_EQ(other.startResults, std::vector<bool>{false});
    EXPECT_EQ(hs.input().HookCount(), 0u);
    // Put back before other goes out of scope, or the procedure would be left with a dangling
    // pointer.
    g_notifier = &notifier;
}

TEST_F(ActionHookTest, TheHookGoesWithItsProcess) {
    StartHook();
    // No Stop is sent: ending the process is what has to remove the hook.
    hs.windows().PostMessage(m_hwnd, WM_CLOSE, 0, 0);
    hs.RunUntilIdle();
    ASSERT_FALSE(hs.IsProcessRunning(m_pid));
    EXPECT_EQ(hs.input().HookCount(), 0u);
    NewLines();
    Key(0x41, false);
    EXPECT_TRUE(NewLines().empty());
    // The key's two events still reach the device with the hook gone.
    EXPECT_EQ(hs.input().EventsPassedOn(), 2u);
}

}  // namespace
