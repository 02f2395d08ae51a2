// Work whose instructions scripts/bench.sh counts with callgrind: a side
// registers a setup that ends by calling RunCounted with its loop body; only
// RunCounted's calls are collected (--toggle-collect), so the count per event
// is the total over the number of events. `qv_bench --count-instructions
// SIDE EVENTS` runs one side and nothing else.
#pragma once

#include <cstddef>
#include <functional>

namespace qvbench {

using CountedSide = std::function<void(size_t events)>;

// Registers a side at start-up; returns true so it can initialise a static.
bool RegisterCountedSide(const char* name, CountedSide side);
// Runs body `events` times; the only function callgrind collects.
void RunCounted(size_t events, const std::function<void()>& body);
// Runs the named side; false when there is none.
bool RunCountedSide(const char* name, size_t events);

}  // namespace qvbench
