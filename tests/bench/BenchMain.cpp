// qv_bench's entry point: runs the benchmarks as Google Benchmark does, then
// prints the goals (BenchGoals.h) from the runs it saw. With
// `--count-instructions SIDE EVENTS` it runs one counted side instead
// (CountedWork.h), for callgrind.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <utility>

#include "BenchGoals.h"
#include "CountedWork.h"

namespace qvbench {

namespace {

std::map<std::string, CountedSide>& CountedSides() {
    static std::map<std::string, CountedSide> sides;
    return sides;
}

// Prints as the console reporter does and keeps each run's figures.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            CollectedRun& kept = collected[run.benchmark_name()];
            const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            kept.cpuNsPerIteration = run.GetAdjustedCPUTime() * toNs;
            kept.realNsPerIteration = run.GetAdjustedRealTime() * toNs;
            for (auto& [name, counter] : run.counters) kept.counters[name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, CollectedRun> collected;
};

}  // namespace

bool RegisterCountedSide(const char* name, CountedSide side) {
    CountedSides()[name] = std::move(side);
    return true;
}

__attribute__((noinline)) void RunCounted(size_t events, const std::function<void()>& body) {
    for (size_t i = 0; i < events; ++i) body();
}

bool RunCountedSide(const char* name, size_t events) {
    auto it = CountedSides().find(name);
    if (it == CountedSides().end()) return false;
    it->second(events);
    return true;
}

}  // namespace qvbench

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--count-instructions") == 0) {
        if (qvbench::RunCountedSide(argv[2], std::strtoul(argv[3], nullptr, 10))) return 0;
        std::cerr << "qv_bench: no counted side " << argv[2] << "\n";
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qvbench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    qvbench::PrintGoals(reporter.collected, std::cout);
    return 0;
}
