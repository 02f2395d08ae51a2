// The cost of one alarm evaluation that re-reads its settings, as after every
// change the Clock makes: AlarmSettingList::Clear and Load followed by
// _CheckAlarms, with 1, 100 and 10,000 alarms in the handset's registry. The
// cost per alarm should stay flat: BenchGoals compares 10,000 against 100.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Handset.h"
#include "apps/ClockApp.h"
#include "catalogue/AlarmSettings.h"
#include "registry/ControllerRegistry.h"
#include "resources/Resources.h"
#include "scheduler/AlarmScheduler.h"
#include "support/SchedulerTestAccess.h"

namespace {

benchmark::State* g_state = nullptr;
DWORD g_fired = 0;

std::vector<BYTE> DwordBytes(DWORD value) {
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

// The evaluation in a process of the service's image: a scheduler without its
// window procedure, a plain window owning the timer, this thread as the
// notifier.
int WINAPI EvaluationMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BenchTimerOwner";
    RegisterClassW(&wc);
    CAlarmScheduler scheduler;
    scheduler.m_hWnd = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                       nullptr);
    Inside(scheduler).ModulePath() = u"\\Windows\\no-such-program.exe";
    Inside(scheduler).LastAlarmCheck() = GetLocalTimeToMinute();
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    Inside(scheduler).NotifierThreadId() = GetCurrentThreadId();
    for (auto _ : *g_state) {
        Inside(scheduler).ReloadAlarms() = true;
        Inside(scheduler).CheckAlarms();
        while (PeekMessageW(&msg, nullptr, WM_FIRE_ALARM, WM_FIRE_ALARM, PM_REMOVE)) {
            delete reinterpret_cast<AlarmSetting*>(msg.wParam);
            ++g_fired;
        }
    }
    DestroyWindow(scheduler.m_hWnd);
    return 0;
}

const PROGRAM_IMAGE kEvaluationImage = {&EvaluationMain, &g_QuorvaleResources};

void BM_ReloadAndCheckAlarms(benchmark::State& state) {
    const DWORD count = static_cast<DWORD>(state.range(0));
    handset::Handset hs;
    hs.SetLineSink([](const std::string&) {});
    const std::u16string root = handset::kClockAlarmRoot;
    // Spread over the day; at the handset's 09:00 start none is due.
    for (DWORD i = 1; i <= count; ++i) {
        const std::string number = std::to_string(i);
        const std::u16string key = root + u"\\" + std::u16string(number.begin(), number.end());
        hs.registry().SetValue(HKEY_CURRENT_USER, key, u"Hour", REG_DWORD, DwordBytes(i % 24));
        hs.registry().SetValue(HKEY_CURRENT_USER, key, u"Minute", REG_DWORD, DwordBytes(i % 60));
        hs.registry().SetValue(HKEY_CURRENT_USER, key, u"Repeat", REG_DWORD, DwordBytes(i % 2));
        hs.registry().SetValue(HKEY_CURRENT_USER, key, u"RepeatMask", REG_DWORD, DwordBytes(0x3E));
    }
    hs.RegisterProgram(u"\\Windows\\evaluation.exe", &kEvaluationImage);
    g_state = &state;
    g_fired = 0;
    hs.StartProgram(u"\\Windows\\evaluation.exe", u"");
    hs.RunUntilIdle();
    g_state = nullptr;
    if (g_fired != 0) state.SkipWithError("an alarm fired that was not due");
    state.counters["alarms"] = count;
    state.counters["ns_per_alarm"] =
        benchmark::Counter(static_cast<double>(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReloadAndCheckAlarms)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
