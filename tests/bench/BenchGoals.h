// The goals qv_bench checks, each from benchmarks measured in the same run:
// a ratio of two sides, or a figure against its limit. BenchMain collects the
// runs and prints one line per goal with both sides, the figure and the goal,
// so a reader sees them together. No test asserts a time; these are reports.
#pragma once

#include <map>
#include <ostream>
#include <string>

namespace qvbench {

// One figure taken from a run: its CPU time per iteration in ns (counter
// empty; its wall time with wall set) or one of its counters, divided by
// another counter when perCounter is given (the work one iteration does).
struct Figure {
    std::string benchmark;  // the run's name, up to its first '/' suffix that is not an argument
    std::string counter;
    std::string perCounter;
    bool wall = false;
};

// What BenchMain collected: each run's CPU ns per iteration and counters.
struct CollectedRun {
    double cpuNsPerIteration = 0;
    double realNsPerIteration = 0;
    std::map<std::string, double> counters;
};

void PrintGoals(const std::map<std::string, CollectedRun>& runs, std::ostream& out);

}  // namespace qvbench
