// What one look of a watching page at a served phone costs, with N alerts
// nobody answered left on the screen: between looks only the clock's pace
// changes (as the clock moving does), so a look that draws every bubble
// again grows with N, and one that keeps what did not change does not. A
// look still gives the whole text, as the page is sent it, so the copy of
// that text is taken out: the CPU time per look beyond one copy of its
// text, 3,000 bubbles against 30.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "Handset.h"
#include "Session.h"
#include "bench/ProcessCpu.h"
#include "serve/PhoneSnapshot.h"
#include "shell/ShellManager.h"

namespace {

constexpr int kLooks = 1000;

void BM_LookWithBubblesLeft(benchmark::State& state) {
    const int nBubbles = static_cast<int>(state.range(0));
    std::string script = "time 2026-01-05 06:59\n";
    for (int i = 1; i <= nBubbles; ++i)
        script += "alarm " + std::to_string(i) + " Hour=7 Minute=0 Snooze=0 Name=Alarm" + std::to_string(i) + "\n";
    script += "boot\nwait until 07:01\n";
    for (auto _ : state) {
        qvbench::DiscardingBuffer sink;
        std::ostream out(&sink);
        qvsim::Session session(out, out);
        std::istringstream lines(script);
        if (session.Run(lines) != qvsim::kExitOk || session.handset().shell().Bubbles().size() != size_t(nBubbles)) {
            state.SkipWithError("the alerts did not all show");
            break;
        }
        qvsim::PhoneSnapshot snapshot;
        qvsim::PaceInfo pace;
        // The first look reads everything; the ones after it are timed.
        size_t shown = snapshot.Describe(session.handset(), pace, true).size();
        const double start = qvbench::ProcessCpuNs();
        for (int look = 0; look < kLooks; ++look) {
            pace.rate = look % 2 ? 60 : 1;
            shown += snapshot.Describe(session.handset(), pace, true).size();
        }
        state.counters["look_ns"] = (qvbench::ProcessCpuNs() - start) / kLooks;
        // The least any look that gives a new text costs: making a copy of it.
        const std::string& text = snapshot.Describe(session.handset(), pace, true);
        const double copyStart = qvbench::ProcessCpuNs();
        for (int look = 0; look < kLooks; ++look) {
            std::string copy = text;
            shown += copy.size();
            benchmark::DoNotOptimize(copy.data());
        }
        state.counters["copy_ns"] = (qvbench::ProcessCpuNs() - copyStart) / kLooks;
        state.counters["beyond_copy_ns"] = state.counters["look_ns"] - state.counters["copy_ns"];
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_LookWithBubblesLeft)->Arg(30)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
