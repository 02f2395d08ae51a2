// The kernel's cost for a simulated idle day: one thread with a one-second
// window-less timer, 86,400 timer messages, everything in virtual time.
#include <benchmark/benchmark.h>

#include <map>

#include "Handset.h"

namespace {

DWORD g_ticks = 0;

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

int WINAPI TimerDayMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    SetTimer(nullptr, 0, 1000, CountTick);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

const PROGRAM_IMAGE kTimerDayImage = {&TimerDayMain, nullptr};

void BM_SimulatedDayOfOneSecondTimer(benchmark::State& state) {
    for (auto _ : state) {
        handset::Handset hs;
        hs.RegisterProgram(u"\\Windows\\timerday.exe", &kTimerDayImage);
        g_ticks = 0;
        hs.StartProgram(u"\\Windows\\timerday.exe", u"");
        hs.RunFor(86400ull * 1000);
        if (g_ticks != 86400) state.SkipWithError("the timer did not fire once a second");
    }
    state.counters["timer_messages"] = 86400;
}
BENCHMARK(BM_SimulatedDayOfOneSecondTimer)->Unit(benchmark::kMillisecond);

}  // namespace
