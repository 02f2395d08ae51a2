// A busy phone over years (BusyPhoneScript.h), the whole service on the
// handset as qvsim plays it:
//  - ten years in one session, the CPU time of the first year against the
//    last: a simulated day must cost the same however many came before it;
//  - one year through the qvsim program itself, in a child process, for its
//    wall and CPU time and its peak memory (BenchMain's --play-measured).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Session.h"
#include "bench/BusyPhoneScript.h"
#include "bench/ProcessCpu.h"

namespace {

void BM_TenBusyYears(benchmark::State& state) {
    for (auto _ : state) {
        qvbench::DiscardingBuffer sink;
        std::ostream out(&sink);
        qvsim::Session session(out, out);
        qvbench::BusyPhoneScript script;
        std::istringstream setup(script.Setup());
        if (session.Run(setup) != qvsim::kExitOk) state.SkipWithError("the set-up failed");
        double first = 0, last = 0;
        for (int year = 1; year <= 10; ++year) {
            std::istringstream lines(script.NextYear());
            const double start = qvbench::ProcessCpuNs();
            if (session.Run(lines) != qvsim::kExitOk) state.SkipWithError("a year's script failed");
            const double spent = qvbench::ProcessCpuNs() - start;
            if (year == 1) first = spent;
            if (year == 10) last = spent;
        }
        state.counters["first_year_ns"] = first;
        state.counters["last_year_ns"] = last;
    }
}
BENCHMARK(BM_TenBusyYears)->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime();

void BM_BusyYearThroughQvsim(benchmark::State& state) {
    qvbench::BusyPhoneScript script;
    const std::string path = "/tmp/qv_bench_busy_year_" + std::to_string(getpid()) + ".qv";
    {
        std::ofstream file(path);
        file << script.Setup() << script.NextYear();
    }
    for (auto _ : state) {
        // A fresh qv_bench process plays it, so the peak measured is qvsim's alone.
        char self[4096] = {};
        if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) state.SkipWithError("no path to qv_bench");
        const std::string command = std::string(self) + " --play-measured " QVSIM_PATH " " + path;
        FILE* measured = popen(command.c_str(), "r");
        double cpu = 0, wall = 0;
        long peakKiB = 0;
        const bool read = measured != nullptr && std::fscanf(measured, "%lf %lf %ld", &cpu, &wall, &peakKiB) == 3;
        const int status = measured != nullptr ? pclose(measured) : -1;
        if (!read || status != 0) state.SkipWithError("qvsim did not play the year");
        state.counters["wall_s"] = wall;
        state.counters["cpu_s"] = cpu;
        state.counters["peak_mib"] = static_cast<double>(peakKiB) / 1024.0;
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_BusyYearThroughQvsim)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
