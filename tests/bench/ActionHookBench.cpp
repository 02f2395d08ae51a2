// What the action hook costs each input event of the device: one key event
// through the handset's input with no hook installed, the same event through
// the installed action hook (its input thread runs the procedure, which
// reads "Lock", traces and posts to the notifier window, whose thread takes
// the message), and the procedure alone, called directly, for a key and for
// a tap (which adds the camera window lookup), against a bare procedure that
// only passes the event on with CallNextHookEx, called the same way. The
// procedure and the bare pass are also counted sides (CountedWork.h), for
// their instructions.
#include <benchmark/benchmark.h>

#include <functional>

#include "Handset.h"
#include "app/Messages.h"
#include "bench/CountedWork.h"
#include "input/InputManager.h"
#include "watchers/ActionHook.h"
#include "windows/WindowManager.h"

namespace {

uint64_t g_userActions = 0;

LRESULT CALLBACK CountingNotifierProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY_USER_ACTION) {
        ++g_userActions;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND CreateNotifierWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingNotifierProc;
    wc.lpszClassName = u"BenchNotifier";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"BenchNotifier", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// A service stand-in: its window, the hook started for one alert, its loop.
int WINAPI HookedServiceMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    HWND hwnd = CreateNotifierWindow();
    CActionHook::GetInstance()->Start(hwnd, WM_NOTIFY_USER_ACTION, 0x01000001);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

const PROGRAM_IMAGE kHookedServiceImage = {&HookedServiceMain, nullptr};

HWND g_notifierWindow = nullptr;

// Only the window and its loop: the hook is started elsewhere.
int WINAPI NotifierOnlyMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    g_notifierWindow = CreateNotifierWindow();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

const PROGRAM_IMAGE kNotifierOnlyImage = {&NotifierOnlyMain, nullptr};

void BM_KeyEventWithNoHook(benchmark::State& state) {
    handset::Handset hs;
    hs.SetLineSink([](const std::string&) {});
    for (auto _ : state) {
        hs.input().SendEvent(WM_KEYDOWN, 0x41, 0x41);
        hs.RunUntilIdle();
    }
    if (hs.input().EventsPassedOn() != static_cast<uint64_t>(state.iterations())) state.SkipWithError("an event did not go on");
}
BENCHMARK(BM_KeyEventWithNoHook)->MeasureProcessCPUTime();

void BM_KeyEventThroughTheActionHook(benchmark::State& state) {
    handset::Handset hs;
    hs.SetLineSink([](const std::string&) {});
    hs.RegisterProgram(u"\\Windows\\hooked.exe", &kHookedServiceImage);
    hs.StartProgram(u"\\Windows\\hooked.exe", u"");
    hs.RunUntilIdle();
    if (hs.input().HookCount() != 1) state.SkipWithError("the hook was not installed");
    g_userActions = 0;
    for (auto _ : state) {
        hs.input().SendEvent(WM_KEYDOWN, 0x41, 0x41);
        hs.RunUntilIdle();
    }
    if (g_userActions != static_cast<uint64_t>(state.iterations())) state.SkipWithError("an event was not reported");
    if (hs.input().EventsPassedOn() != static_cast<uint64_t>(state.iterations())) state.SkipWithError("an event did not go on");
}
BENCHMARK(BM_KeyEventThroughTheActionHook)->MeasureProcessCPUTime();

// The procedure on its own, called on the controller's thread with the hook
// started there for a window of a simulated process; that window's queue is
// emptied after each post. run(event) is called once per event.
class ProcedureAlone {
public:
    explicit ProcedureAlone(handset::Handset& hs) {
        hs.SetLineSink([](const std::string&) {});
        hs.RegisterProgram(u"\\Windows\\notifier.exe", &kNotifierOnlyImage);
        hs.StartProgram(u"\\Windows\\notifier.exe", u"");
        hs.RunUntilIdle();
        CActionHook::GetInstance()->Start(g_notifierWindow, WM_NOTIFY_USER_ACTION, 0x01000001);
        m_queue = hs.windows().FindQueue(GetWindowThreadProcessId(g_notifierWindow, nullptr));
    }
    void Run(const EVENTMSG& event) {
        benchmark::DoNotOptimize(ETL::JournalRecordProc(HC_ACTION, 0, reinterpret_cast<LPARAM>(&event)));
        if (m_queue != nullptr) {
            m_posts += m_queue->posted.size();
            m_queue->posted.clear();
        }
    }
    size_t posts() const { return m_posts; }

private:
    handset::ThreadQueue* m_queue = nullptr;
    size_t m_posts = 0;
};

const EVENTMSG kKeyEvent{WM_KEYDOWN, 0x41, 0x41, 0, nullptr};
const EVENTMSG kTapEvent{WM_LBUTTONDOWN, 160u << 16 | 120u, 0, 0, nullptr};

void BM_JournalRecordProcAlone(benchmark::State& state) {
    handset::Handset hs;
    ProcedureAlone procedure(hs);
    const bool tap = state.range(0) != 0;
    for (auto _ : state) procedure.Run(tap ? kTapEvent : kKeyEvent);
    if (procedure.posts() != static_cast<size_t>(state.iterations())) state.SkipWithError("an event was not reported");
    state.SetLabel(tap ? "tap" : "key");
}
BENCHMARK(BM_JournalRecordProcAlone)->Arg(0)->Arg(1)->MeasureProcessCPUTime();

// The least a hook procedure does: pass the event on.
PFN_CallNextHookEx g_callNextHookEx = nullptr;

LRESULT CALLBACK BarePassProc(int nCode, WPARAM wParam, LPARAM lParam) {
    return g_callNextHookEx(nullptr, nCode, wParam, lParam);
}

void FindCallNextHookEx() {
    g_callNextHookEx = reinterpret_cast<PFN_CallNextHookEx>(
        reinterpret_cast<void*>(GetProcAddressW(LoadLibraryW(u"coredll.dll"), u"CallNextHookEx")));
}

void BM_BareCallNextHookExPass(benchmark::State& state) {
    handset::Handset hs;
    FindCallNextHookEx();
    if (g_callNextHookEx == nullptr) state.SkipWithError("no CallNextHookEx");
    for (auto _ : state)
        benchmark::DoNotOptimize(BarePassProc(HC_ACTION, 0, reinterpret_cast<LPARAM>(&kKeyEvent)));
}
BENCHMARK(BM_BareCallNextHookExPass)->MeasureProcessCPUTime();

// The same work for callgrind.
const bool kCountedSides =
    qvbench::RegisterCountedSide("hook-key",
                                 [](size_t events) {
                                     handset::Handset hs;
                                     ProcedureAlone procedure(hs);
                                     qvbench::RunCounted(events, [&] { procedure.Run(kKeyEvent); });
                                 }) &&
    qvbench::RegisterCountedSide("hook-tap",
                                 [](size_t events) {
                                     handset::Handset hs;
                                     ProcedureAlone procedure(hs);
                                     qvbench::RunCounted(events, [&] { procedure.Run(kTapEvent); });
                                 }) &&
    qvbench::RegisterCountedSide("bare-pass", [](size_t events) {
        handset::Handset hs;
        FindCallNextHookEx();
        qvbench::RunCounted(events, [] {
            benchmark::DoNotOptimize(BarePassProc(HC_ACTION, 0, reinterpret_cast<LPARAM>(&kKeyEvent)));
        });
    });

}  // namespace
