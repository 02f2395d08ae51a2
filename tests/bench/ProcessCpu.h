// What the whole-session benchmarks (BusyYearBench, LeftOnScreenBench) share:
// the process's CPU time, and an output that keeps none of what is printed.
#pragma once

#include <ctime>
#include <streambuf>

namespace qvbench {

inline double ProcessCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Takes what is printed and keeps none of it.
class DiscardingBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace qvbench
