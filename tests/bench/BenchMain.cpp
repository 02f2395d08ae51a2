// qv_bench's entry point: runs the benchmarks as Google Benchmark does, then
// prints the goals (BenchGoals.h) from the runs it saw. With
// `--count-instructions SIDE EVENTS` it runs one counted side instead
// (CountedWork.h), for callgrind; with `--play-measured QVSIM SCRIPT` it
// plays SCRIPT through QVSIM and prints its CPU seconds, wall seconds and
// peak memory in KiB (a fresh process, so the peak is qvsim's own and not
// that of a benchmark process it was forked from).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>

#include <cstdlib>
#include <fcntl.h>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <utility>

#include "bench/BenchGoals.h"
#include "bench/CountedWork.h"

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

namespace {

int PlayMeasured(const char* qvsim, const char* script) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* const args[] = {const_cast<char*>("qvsim"), const_cast<char*>(script), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, qvsim, &actions, nullptr, args, environ) != 0) return 2;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    std::printf("%f %f %ld\n", cpu, wall, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--play-measured") == 0) return PlayMeasured(argv[2], argv[3]);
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
