// Costs that must not grow with what nobody answers: every alert left on the
// screen keeps its bubble, menu and icon, and every fire starts and ends a
// process. The whole service on the handset, as qvsim plays it:
//  - two years of one daily alarm nobody answers, in one session: the CPU
//    time of the second year against the first;
//  - one day of N daily alarms nobody answers, all in the same 100 minutes of
//    the day (so the evaluations are as many for every N): the CPU time of
//    the day per alarm, 10,000 against 100.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "Session.h"
#include "bench/ProcessCpu.h"

namespace {

// Plays lines in the session; the CPU time they took, or -1 when they failed.
double CpuOfLines(qvsim::Session& session, const std::string& text) {
    std::istringstream lines(text);
    const double start = qvbench::ProcessCpuNs();
    if (session.Run(lines) != qvsim::kExitOk) return -1;
    return qvbench::ProcessCpuNs() - start;
}

void BM_UnansweredDailyAlarmYears(benchmark::State& state) {
    for (auto _ : state) {
        qvbench::DiscardingBuffer sink;
        std::ostream out(&sink);
        qvsim::Session session(out, out);
        const std::string setup =
            "time 2026-01-05 06:00\n"
            "alarm 1 Hour=7 Minute=0 Name=Daily Repeat=1 RepeatMask=127 Snooze=1\n"
            "boot\n";
        // Only the two years are timed: the set-up and the closing check are not.
        const bool setUp = CpuOfLines(session, setup) >= 0;
        const double first = CpuOfLines(session, "wait 365d\n");
        const double second = CpuOfLines(session, "wait 365d\n");
        const bool checked = CpuOfLines(session, "bubbles\nexpect \"0x010002da\"\n") >= 0;
        if (!setUp || first < 0 || second < 0 || !checked) state.SkipWithError("a year's script failed");
        state.counters["first_year_ns"] = first;
        state.counters["second_year_ns"] = second;
    }
}
BENCHMARK(BM_UnansweredDailyAlarmYears)->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime();

void BM_DayOfUnansweredAlarms(benchmark::State& state) {
    const int nAlarms = static_cast<int>(state.range(0));
    std::string setup = "time 2026-01-05 00:00\n";
    for (int i = 0; i < nAlarms; ++i) {
        const int minute = (i % 100) * 14 + 3;
        setup += "alarm " + std::to_string(i + 1) + " Hour=" + std::to_string(minute / 60) +
                 " Minute=" + std::to_string(minute % 60) + " Name=A Repeat=1 RepeatMask=127 Snooze=0\n";
    }
    setup += "boot\n";
    for (auto _ : state) {
        qvbench::DiscardingBuffer sink;
        std::ostream out(&sink);
        qvsim::Session session(out, out);
        if (CpuOfLines(session, setup) < 0) state.SkipWithError("the set-up failed");
        const double day = CpuOfLines(session, "wait 1d\n");
        if (day < 0) state.SkipWithError("the day failed");
        state.counters["day_ns"] = day;
        state.counters["alarms"] = nAlarms;
    }
}
BENCHMARK(BM_DayOfUnansweredAlarms)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
