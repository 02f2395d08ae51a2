// Windows and messages as the service relies on them: sent messages across
// threads, thread messages and queues, WM_QUIT, timers with and without a
// window, WM_CLOSE from another program, and windows across processes.
#include <gtest/gtest.h>

#include "support/HandsetFixture.h"
#include "support/SharedLog.h"

namespace {

using qvtest::HandsetFixture;

class WindowsTest : public HandsetFixture {};

// A window procedure has no parameter for test state, so the log is reached through this global. A
// test points it at a local vector and sets it back to null before that vector goes away;
// LoggingProc accepts null and then records nothing.
std::vector<std::string>* g_log = nullptr;

// Application messages are logged by their distance from WM_APP. WM_APP + 1 answers 40 + wParam,
// so a sender that passes 2 can tell from the 42 that this procedure really produced the result.
LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_log != nullptr && msg >= WM_APP) g_log->push_back("proc " + std::to_string(msg - WM_APP));
    if (msg == WM_APP + 1) return 40 + static_cast<LRESULT>(wParam);
    if (msg == WM_DESTROY && g_log != nullptr) g_log->push_back("destroy");
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The window belongs to the thread that calls this, so that thread has to fetch messages before
// one sent or posted from another thread can reach LoggingProc.
HWND CreateTestWindow(LPCWSTR cls, LPCWSTR title) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
    return CreateWindowExW(0, cls, title, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           nullptr, nullptr, nullptr, nullptr);
}

// Pumps the calling thread's messages until WM_QUIT; returns its wParam.
int Pump() {
    MSG msg;
    BOOL rc;
    // GetMessageW has three kinds of result: 0 for WM_QUIT, -1 for an error and a positive value
    // for a message. Only 0 ends the loop, and after -1 there is no message to dispatch.
    while ((rc = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (rc == -1) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The loop ends with WM_QUIT in msg, so its wParam is the exit code given to PostQuitMessage
    // or to the posted message.
    return static_cast<int>(msg.wParam);
}

// The log order is the proof. The worker writes "send" and blocks in SendMessageW until the owning
// thread, inside Pump, has run the procedure ("proc 1"); only then does it write "returned 42".
// The later WM_APP + 2 is merely posted, and is handled before the WM_QUIT queued behind it.
TEST_F(WindowsTest, SendMessageFromAnotherThreadReturnsAfterTheWindowHandledIt) {
    std::vector<std::string> log;
    g_log = &log;
    // The thread function is a lambda without captures, as a plain function pointer requires, so
    // its data travels through the LPVOID argument. The struct lives in the test body because the
    // worker still uses it after the CreateThread call has returned.
    struct Shared {
        HWND hwnd;
        std::vector<std::string>* log;
    } shared{nullptr, &log};
    DWORD pid = RunProcess([&](LPWSTR) {
        shared.hwnd = CreateTestWindow(u"Cls", u"Title");
        CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                auto* s = static_cast<Shared*>(p);
                s->log->push_back("send");
                LRESULT r = SendMessageW(s->hwnd, WM_APP + 1, 2, 0);
                s->log->push_back("returned " + std::to_string(r));
                PostMessageW(s->hwnd, WM_APP + 2, 0, 0);
                // Posted to the thread rather than the window: WM_QUIT has to come out of
                // GetMessageW to end the loop. GetWindowThreadProcessId returns the id of the
                // thread that owns the window.
                PostThreadMessageW(GetWindowThreadProcessId(s->hwnd, nullptr), WM_QUIT, 9, 0);
                return 0;
            },
            &shared, 0, nullptr);
        return Pump();
    });
    g_log = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"send", "proc 1", "returned 42", "proc 2"}));
    EXPECT_EQ(hs.ProcessExitCode(pid), 9u);  // the posted WM_QUIT's wParam ended the loop
}

// The two threads are staggered by sleeps. The first post comes at 50 ms, while the worker still
// sleeps; the worker peeks at 100 ms and gains a queue; the second post at 150 ms succeeds.
// Receiving WM_APP + 6 also shows that the refused WM_APP + 5 was not kept for later.
TEST_F(WindowsTest, PostThreadMessageFailsUntilTheThreadHasAQueue) {
    // The two post results start as the opposite of what is expected, so the test cannot pass if
    // the process body never runs.
    struct Shared {
        DWORD tid = 0;
        BOOL beforeQueue = TRUE;
        BOOL afterQueue = FALSE;
        DWORD error = 0;
        UINT received = 0;
    } s;
    RunProcess([&](LPWSTR) {
        HANDLE worker = CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                auto* sh = static_cast<Shared*>(p);
                Sleep(100);  // no message call yet: no queue
                MSG msg;
                PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // now it has one
                GetMessageW(&msg, nullptr, 0, 0);
                sh->received = msg.message;
                return 0;
            },
            &s, 0, &s.tid);
        Sleep(50);
        s.beforeQueue = PostThreadMessageW(s.tid, WM_APP + 5, 0, 0);
        // Read straight after the failed post, before another call can replace the thread's last
        // error.
        s.error = GetLastError();
        Sleep(100);
        s.afterQueue = PostThreadMessageW(s.tid, WM_APP + 6, 0, 0);
        WaitForSingleObject(worker, INFINITE);
        return 0;
    });
    // One second is well beyond the 150 ms of sleeps, so both threads can finish before the
    // results are checked.
    hs.RunFor(1000);
    EXPECT_FALSE(s.beforeQueue);
    EXPECT_EQ(s.error, static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    EXPECT_TRUE(s.afterQueue);
    EXPECT_EQ(s.received, static_cast<UINT>(WM_APP + 6));
}

TEST_F(WindowsTest, QuitEndsGetMessageWithItsCode) {
    // GetMessageW does not return -2, so a FALSE afterwards must come from the call.
    BOOL last = -2;
    WPARAM code = 0;
    RunProcess([&](LPWSTR) {
        PostQuitMessage(5);
        MSG msg;
        last = GetMessageW(&msg, nullptr, 0, 0);
        code = msg.wParam;
        return 0;
    });
    EXPECT_EQ(last, FALSE);
    EXPECT_EQ(code, 5u);
}

std::vector<DWORD>* g_ticks = nullptr;

// A timer procedure receives no user pointer either, hence g_ticks. It does not test the pointer
// for null, so g_ticks must be set for as long as the timer can be dispatched.
void CALLBACK CountingTimerProc(HWND, UINT msg, UINT_PTR, DWORD) {
    if (msg == WM_TIMER) g_ticks->push_back(GetTickCount());
}

// The procedure is not called behind the thread's back: the timer arrives as a WM_TIMER message,
// and DispatchMessageW makes the call. The loop therefore ends on the third dispatch, and the
// ticks 1000, 2000 and 3000 show that the period does not drift.
TEST_F(WindowsTest, WindowlessTimerRunsFromDispatchOnItsThread) {
    std::vector<DWORD> ticks;
    g_ticks = &ticks;
    RunProcess([&](LPWSTR) {
        // Without a window the requested id 10000 is ignored and SetTimer picks one. The returned
        // id is what arrives in wParam and what KillTimer needs.
        UINT_PTR id = SetTimer(nullptr, 10000, 1000, CountingTimerProc);
        MSG msg;
        while (ticks.size() < 3) {
            GetMessageW(&msg, nullptr, 0, 0);
            EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
            EXPECT_EQ(msg.wParam, id);
            DispatchMessageW(&msg);
        }
        KillTimer(nullptr, id);
        return 0;
    });
    hs.RunFor(10000);
    g_ticks = nullptr;
    EXPECT_EQ(ticks, (std::vector<DWORD>{1000, 2000, 3000}));
}

// Posted as 1, 2, 2 and read as 2, 2, 1: the filtered loop reaches past the older message without
// removing it or changing its place.
TEST_F(WindowsTest, PeekTakesOnlyTheRequestedRange) {
    std::vector<UINT> order;
    RunProcess([&](LPWSTR) {
        DWORD me = GetCurrentThreadId();
        MSG msg;
        // Gives the thread its queue, without which the posts to itself below would fail.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        PostThreadMessageW(me, WM_APP + 1, 0, 0);
        PostThreadMessageW(me, WM_APP + 2, 0, 0);
        PostThreadMessageW(me, WM_APP + 2, 0, 0);
        while (PeekMessageW(&msg, nullptr, WM_APP + 2, WM_APP + 2, PM_REMOVE)) order.push_back(msg.message - WM_APP);
        // PM_NOREMOVE leaves the message in place, so the next call can still take it; the peek
        // after that finds the queue empty.
        EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        order.push_back(msg.message - WM_APP);
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        return 0;
    });
    EXPECT_EQ(order, (std::vector<UINT>{2, 2, 1}));
}

TEST_F(WindowsTest, AFilteredGetMessageWaitsPastADueTimerItLeavesOut) {
    std::vector<std::pair<UINT, DWORD>> got;
    RunProcess([&](LPWSTR) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
        // Static so that the worker's lambda can read it without a capture, which would stop it
        // converting to a thread function.
        static DWORD s_main;
        s_main = GetCurrentThreadId();
        // Closing the handle at once only gives up the reference; the thread runs on.
        CloseHandle(CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                Sleep(50);
                PostThreadMessageW(s_main, WM_APP + 3, 0, 0);
                return 0;
            },
            nullptr, 0, nullptr));
        // The timer falls due at 10 but the range leaves it out: the wait
        // goes on to the posted message at 50, and the timer is still there.
        GetMessageW(&msg, nullptr, WM_APP, WM_APP + 10);
        got.emplace_back(msg.message, GetTickCount());
        // With no range the overdue timer is delivered at once, so the tick is still 50 and not a
        // further period later.
        GetMessageW(&msg, nullptr, 0, 0);
        got.emplace_back(msg.message, GetTickCount());
        KillTimer(nullptr, timer);
        return 0;
    });
    hs.RunFor(1000);
    EXPECT_EQ(got, (std::vector<std::pair<UINT, DWORD>>{{WM_APP + 3, 50}, {WM_TIMER, 50}}));
}

// Nothing here handles WM_CLOSE itself. DefWindowProcW answers it by destroying the window,
// WM_DESTROY then posts the quit message with code 1, and Pump returns that 1 as the exit code of
// the process.
TEST_F(WindowsTest, CloseFromAnotherProgramDestroysTheWindowAndEndsTheLoop) {
    std::vector<std::string> log;
    g_log = &log;
    DWORD pid = RunProcess([&](LPWSTR) {
        WNDCLASSW wc{};
        wc.lpszClassName = u"Main";
        wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            if (msg == WM_DESTROY) {
                g_log->push_back("destroy");
                PostQuitMessage(1);
                return 0;
            }
            return DefWindowProcW(hwnd, msg, w, l);
        };
        RegisterClassW(&wc);
        CreateWindowExW(0, u"Main", u"Win", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        return Pump();
    });
    EXPECT_TRUE(hs.IsProcessRunning(pid));
    // Class and title must both match; the wrong title finds nothing and leaves the window open
    // for the next call.
    EXPECT_FALSE(hs.CloseWindowByName(u"Main", u"Other"));
    EXPECT_TRUE(hs.CloseWindowByName(u"Main", u"Win"));
    g_log = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(hs.ProcessExitCode(pid), 1u);
}

// The owner never destroys its window; it creates it, sleeps for a second and returns. After two
// seconds the process has ended, so the lookup finds nothing and the handle kept from the first
// lookup is refused by PostMessageW.
TEST_F(WindowsTest, WindowsAreFoundAcrossProcessesAndGoWithTheirProcess) {
    // foundAfter and posted start with values the final checks reject, so both must really be
    // overwritten by the second lookup.
    HWND found = nullptr, foundAfter = reinterpret_cast<HWND>(1);
    BOOL posted = TRUE;
    Program(u"\\Windows\\owner.exe", [](LPWSTR) {
        CreateTestWindow(u"Owner", u"Shown");
        Sleep(1000);
        return 0;
    });
    Start(u"\\Windows\\owner.exe");
    // Lets the owner create its window and go to sleep before another process looks for it.
    hs.RunUntilIdle();
    RunProcess([&](LPWSTR) {
        found = FindWindowW(u"owner", nullptr);  // class names ignore case
        return 0;
    });
    hs.RunFor(2000);
    RunProcess([&](LPWSTR) {
        foundAfter = FindWindowW(u"Owner", u"Shown");
        posted = PostMessageW(found, WM_APP, 0, 0);
        return 0;
    });
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(foundAfter, nullptr);
    EXPECT_FALSE(posted);
}

// With one handle in the list, WAIT_OBJECT_0 means the event and WAIT_OBJECT_0 + 1 means queue
// input. The tick of 700 adds up the waits: 100 for the first timeout, 100 for the second and 500
// for the timer, while the other waits return at once.
TEST_F(WindowsTest, MsgWaitReturnsForAnObjectOrForQueueInput) {
    std::vector<DWORD> results;
    RunProcess([&](LPWSTR) {
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        results.push_back(MsgWaitForMultipleObjectsEx(1, &event, 100, QS_POSTMESSAGE, 0));
        PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
        results.push_back(MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_POSTMESSAGE, 0));
        // The message is still unread, but it is not new any more.
        results.push_back(MsgWaitForMultipleObjectsEx(1, &event, 100, QS_POSTMESSAGE, 0));
        // MWMO_INPUTAVAILABLE also counts input that was seen before but not removed, so the same
        // unread message now ends the wait.
        results.push_back(MsgWaitForMultipleObjectsEx(1, &event, 100, QS_POSTMESSAGE, MWMO_INPUTAVAILABLE));
        SetTimer(nullptr, 0, 500, nullptr);
        results.push_back(MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_TIMER, 0));
        results.push_back(GetTickCount());
        EventModify(event, EVENT_SET);
        // The old message is still queued but does not count as new without the flag, so the
        // result is the event's WAIT_OBJECT_0.
        results.push_back(MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_POSTMESSAGE, 0));
        return 0;
    });
    hs.RunFor(2000);
    EXPECT_EQ(results, (std::vector<DWORD>{WAIT_TIMEOUT, WAIT_OBJECT_0 + 1, WAIT_TIMEOUT, WAIT_OBJECT_0 + 1,
                                           WAIT_OBJECT_0 + 1, 700, WAIT_OBJECT_0}));
}

// A message wait whose timer falls due at the same tick as another thread's
// wait, or after it, keeps the run order: the earlier deadline first, then
// the lower serial (the thread started first), whichever thread waits for
// its messages.
TEST_F(WindowsTest, TimerWaitsAndOtherWaitsEndingTogetherRunInThreadOrder) {
    struct Case {
        bool timerFirst;  // the timer's program starts first
        DWORD sleepMs;
        std::vector<std::string> order;
    };
    // The 999 and 1001 rows reverse the start order, to show that the deadline outranks it: sleeps
    // of 999 end at 999 and 1998, ahead of the timer at 1000 and 2000, and sleeps of 1001 end at
    // 1001 and 2002, behind it.
    const Case cases[] = {
        {true, 1000, {"timer 1000", "sleep 1000", "timer 2000", "sleep 2000"}},
        {false, 1000, {"sleep 1000", "timer 1000", "sleep 2000", "timer 2000"}},
        {true, 999, {"sleep 999", "timer 1000", "sleep 1998", "timer 2000"}},
        {false, 1001, {"timer 1000", "sleep 1001", "timer 2000", "sleep 2002"}},
    };
    for (const Case& c : cases) {
        qvtest::SharedLog<std::string> log;
        std::vector<std::string>& order = log.entries();
        Program(u"\\Windows\\timer.exe", [&](LPWSTR) {
            SetTimer(nullptr, 0, 1000, nullptr);
            MSG msg;
            // The counter moves only for WM_TIMER, so another message would not use up one of the
            // two rounds. The > 0 test leaves the loop on WM_QUIT and on an error alike.
            for (int i = 0; i < 2 && GetMessageW(&msg, nullptr, 0, 0) > 0;)
                if (msg.message == WM_TIMER) {
                    log.Add("timer " + std::to_string(GetTickCount()));
                    ++i;
                }
            return 0;
        });
        Program(u"\\Windows\\sleeper.exe", [&](LPWSTR) {
            for (int i = 0; i < 2; ++i) {
                Sleep(c.sleepMs);
                log.Add("sleep " + std::to_string(GetTickCount()));
            }
            return 0;
        });
        // The clock runs on from one case to the next, so the start tick is kept and taken off the
        // logged ticks below.
        const DWORD start = GetTickCount();
        Start(c.timerFirst ? u"\\Windows\\timer.exe" : u"\\Windows\\sleeper.exe");
        Start(c.timerFirst ? u"\\Windows\\sleeper.exe" : u"\\Windows\\timer.exe");
        // The longest case ends at 2002, so both programs are done before the log and the case
        // they refer to go out of scope.
        hs.RunFor(3000);
        // Rewrites the number after the space relative to the start: with a start of 3000, "timer
        // 4000" becomes "timer 1000".
        for (std::string& entry : order) {
            const size_t space = entry.find(' ');
            entry = entry.substr(0, space + 1) + std::to_string(std::stoul(entry.substr(space + 1)) - start);
        }
        EXPECT_EQ(order, c.order) << "timer first: " << c.timerFirst << ", sleep " << c.sleepMs;
    }
}

}  // namespace
