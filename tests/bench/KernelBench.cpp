// The kernel's cost for a simulated idle day: one thread with a one-second
// window-less timer, 86,400 timer messages a day in virtual time, against a
// bare min-heap event loop doing the same work (a clock that jumps to the
// earliest deadline, a message built and dispatched to the timer procedure,
// the timer due again a second later).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "Handset.h"
#include "bench/CountedWork.h"

namespace {

constexpr uint64_t kMessagesADay = 86400;

DWORD g_ticks = 0;

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

int WINAPI TimerDayMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    SetTimer(nullptr, 0, 1000, CountTick);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

const PROGRAM_IMAGE kTimerDayImage = {&TimerDayMain, nullptr};

// A handset whose only program is the timer thread, started and waiting.
void StartTimerDay(handset::Handset& hs) {
    hs.RegisterProgram(u"\\Windows\\timerday.exe", &kTimerDayImage);
    hs.StartProgram(u"\\Windows\\timerday.exe", u"");
    hs.RunUntilIdle();
}

void BM_IdleDayOfOneSecondTimer(benchmark::State& state) {
    handset::Handset hs;
    StartTimerDay(hs);
    for (auto _ : state) {
        g_ticks = 0;
        hs.RunFor(kMessagesADay * 1000);
        if (g_ticks != kMessagesADay) state.SkipWithError("the timer did not fire once a second");
    }
    state.counters["messages"] = kMessagesADay;
}
BENCHMARK(BM_IdleDayOfOneSecondTimer)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same day as a bare event loop: timers in a min-heap by deadline.
struct BareTimer {
    uint64_t due;
    UINT_PTR id;
    bool operator>(const BareTimer& other) const { return due > other.due; }
};

// One bare day: the clock jumps to each deadline, the message is built and
// dispatched, the timer is due again a second later.
class BareMinHeapLoop {
public:
    BareMinHeapLoop() {
        m_timers.push(BareTimer{m_clock + 1000, 1});
        benchmark::DoNotOptimize(m_proc);
    }
    void RunFor(uint64_t ms) {
        // Locals, as a hand-written loop would keep them in registers.
        auto& timers = m_timers;
        const TIMERPROC proc = m_proc;
        uint64_t clock = m_clock;
        const uint64_t end = clock + ms;
        while (!timers.empty() && timers.top().due <= end) {
            BareTimer timer = timers.top();
            timers.pop();
            clock = timer.due;
            MSG msg{nullptr, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(proc), static_cast<DWORD>(clock), {0, 0}};
            benchmark::DoNotOptimize(msg);
            reinterpret_cast<TIMERPROC>(msg.lParam)(msg.hwnd, msg.message, msg.wParam, msg.time);
            timers.push(BareTimer{clock + 1000, timer.id});
        }
        m_clock = end;
    }

private:
    std::priority_queue<BareTimer, std::vector<BareTimer>, std::greater<BareTimer>> m_timers;
    uint64_t m_clock = 0;
    TIMERPROC m_proc = CountTick;
};

void BM_IdleDayOfBareMinHeapLoop(benchmark::State& state) {
    BareMinHeapLoop loop;
    for (auto _ : state) {
        g_ticks = 0;
        loop.RunFor(kMessagesADay * 1000);
        if (g_ticks != kMessagesADay) state.SkipWithError("the loop did not fire once a second");
    }
    state.counters["messages"] = kMessagesADay;
}
BENCHMARK(BM_IdleDayOfBareMinHeapLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same work for callgrind: one run of `events` seconds, so the count per
// event is per message.
const bool kCountedSides =
    qvbench::RegisterCountedSide("idle-handset",
                                 [](size_t events) {
                                     handset::Handset hs;
                                     StartTimerDay(hs);
                                     qvbench::RunCounted(1, [&] { hs.RunFor(events * 1000); });
                                 }) &&
    qvbench::RegisterCountedSide("idle-bare", [](size_t events) {
        BareMinHeapLoop loop;
        qvbench::RunCounted(1, [&] { loop.RunFor(events * 1000); });
    });

}  // namespace
